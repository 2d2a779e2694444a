#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Color.h"

namespace engine::scene3d {

// Triangles with per-vertex position, normal, texture coordinate and colour,
// built from primitives so scenes need no model files. Every primitive is of
// unit size centred on its origin (box 1 x 1 x 1; cylinder, cone and sphere
// of diameter 1, cylinder and cone 1 high along +Y with the cone's tip at
// the top; plane 1 x 1 in XZ facing +Y) and placed by a matrix. Triangles
// face outwards: seen from the front their corners run clockwise.
class Mesh {
public:
    enum class Primitive { Box, Cylinder, Sphere, Plane, Cone };

    struct Vertex {
        glm::vec3 position;
        glm::vec3 normal;
        glm::vec2 uv;  // (0, 0) the bottom-left of the texture
        Color color;
    };

    // The placement matrix: translate, then rotate (Euler degrees), then scale.
    static glm::mat4 Place(glm::vec3 position, glm::vec3 scale = {1.0f, 1.0f, 1.0f},
                           glm::vec3 eulerDegrees = {0.0f, 0.0f, 0.0f});

    // Round primitives use segments around (and segments / 2 rings for a sphere); at least 3.
    void Add(Primitive primitive, const glm::mat4& placement, const Color& color, int segments = 16);

    const std::vector<Vertex>& vertices() const { return _vertices; }
    const std::vector<std::uint32_t>& indices() const { return _indices; }
    std::size_t triangleCount() const { return _indices.size() / 3; }

private:
    struct Builder;

    std::vector<Vertex> _vertices;
    std::vector<std::uint32_t> _indices;
};

}  // namespace engine::scene3d
