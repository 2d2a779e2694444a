/*
 * Builds triangle geometry from primitives. Add sets up a Builder for one call, and the shape code
 * sends unit-size corners through Vertex, which places them and returns their index, then joins
 * them through Triangle. New data is appended to the mesh's lists, so one mesh can gather many
 * primitives. Shape code may list corners in either order, since Triangle settles the winding
 * after placement, which also covers mirroring matrices.
 */
#include "engine/scene3d/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/core/ChangeCounter.h"
#include "engine/core/Math3D.h"

namespace engine::scene3d {

// Appends placed vertices and orients each triangle so that it faces the
// way its outward normal says, whatever order the shape code lists it in.
struct Mesh::Builder {
    Mesh& mesh;
    glm::mat4 placement;
    // The inverse transpose of the placement's upper 3 x 3 part; it keeps normals perpendicular to
    // their surface under uneven scale.
    glm::mat3 normalPlacement;
    Color color;

    // Returns an index into the whole mesh, not into the current primitive, so it can go straight
    // into the index list.
    std::uint32_t Vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
        mesh._vertices.push_back({glm::vec3(placement * glm::vec4(position, 1.0f)),
                                  glm::normalize(normalPlacement * normal), uv, color});
        return static_cast<std::uint32_t>(mesh._vertices.size() - 1);
    }

    // The outward direction is given before placement and turned by normalPlacement here. With no
    // placement, corners (0,0,0), (1,0,0), (0,1,0) have a cross product along +Z; for an outward
    // of -Z the dot product is -1, so b and c change places.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 outward) {
        const auto& v = mesh._vertices;
        glm::vec3 winding = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        if (glm::dot(winding, normalPlacement * outward) < 0.0f) {
            std::swap(b, c);
        }
        mesh._indices.insert(mesh._indices.end(), {a, b, c});
    }

    // A flat quad given by its corners in order around it.
    void Quad(const std::array<glm::vec3, 4>& corners, glm::vec3 normal) {
        constexpr std::array<glm::vec2, 4> UV{glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)};
        std::array<std::uint32_t, 4> index{};
        for (std::size_t i = 0; i < 4; ++i) {
            index[i] = Vertex(corners[i], normal, UV[i]);
        }
        // Both triangles share the diagonal from corner 0 to corner 2, which is why the corners
        // must come in order around the quad.
        Triangle(index[0], index[1], index[2], normal);
        Triangle(index[0], index[2], index[3], normal);
    }

    // Makes one quad for each side of each axis. For axis 0 and side 0.5 the normal is (1,0,0),
    // the middle (0.5,0,0), and u and w run along Y and Z. Faces share no vertices, as each needs
    // its own flat normal: 24 vertices and 36 indices in all.
    void Box() {
        for (int axis = 0; axis < 3; ++axis) {
            for (float side : {-0.5f, 0.5f}) {
                glm::vec3 normal{0.0f};
                normal[axis] = side * 2.0f;
                glm::vec3 u{0.0f};
                glm::vec3 w{0.0f};
                u[(axis + 1) % 3] = 0.5f;
                w[(axis + 2) % 3] = 0.5f;
                glm::vec3 middle = normal * 0.5f;
                Quad({middle - u - w, middle + u - w, middle + u + w, middle - u + w}, normal);
            }
        }
    }

    void Plane() {
        Quad({glm::vec3(-0.5f, 0, -0.5f), glm::vec3(0.5f, 0, -0.5f), glm::vec3(0.5f, 0, 0.5f),
              glm::vec3(-0.5f, 0, 0.5f)},
             {0, 1, 0});
    }

    static glm::vec3 Around(float angle) { return {std::cos(angle) * 0.5f, 0.0f, std::sin(angle) * 0.5f}; }

    // A fan of triangles around a centre vertex. The rim gets vertices of its own because its
    // normal is flat, unlike the side's. Rim x and z lie in -0.5 to 0.5, so adding 0.5 brings the
    // texture coordinates into 0 to 1.
    void Cap(int segments, float y, glm::vec3 normal) {
        std::uint32_t centre = Vertex({0, y, 0}, normal, {0.5f, 0.5f});
        std::uint32_t first = 0;
        for (int i = 0; i <= segments; ++i) {
            float angle = Angle(i, segments);
            glm::vec3 rim = Around(angle) + glm::vec3(0, y, 0);
            std::uint32_t index = Vertex(rim, normal, glm::vec2(rim.x, rim.z) + 0.5f);
            if (i > 0) {
                Triangle(centre, first, index, normal);
            }
            // Holds the previous rim vertex, so that each triangle spans one step.
            first = index;
        }
    }

    static float Angle(int i, int segments) {
        return 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
    }

    // Sides from a rim of radius 0.5 at the bottom to one of topRadius at the top, smooth around.
    void Side(int segments, float topRadius) {
        // The loop runs to segments inclusive: the last column repeats the first one's place but
        // has u = 1 instead of 0, so the texture goes round once without running backwards. For a
        // cone the normal before normalising is 0.5 outwards and 0.25 up, matching a side that
        // narrows by 0.5 over a height of 1.
        std::uint32_t previous[2]{};
        for (int i = 0; i <= segments; ++i) {
            float angle = Angle(i, segments);
            glm::vec3 rim = Around(angle);
            // Leaning outwards as far as the side narrows.
            glm::vec3 normal = glm::normalize(glm::vec3(rim.x, (0.5f - topRadius) * 0.5f, rim.z));
            float u = static_cast<float>(i) / static_cast<float>(segments);
            glm::vec3 bottom = rim + glm::vec3(0, -0.5f, 0);
            glm::vec3 top = rim * (topRadius / 0.5f) + glm::vec3(0, 0.5f, 0);
            std::uint32_t current[2] = {Vertex(bottom, normal, {u, 0}), Vertex(top, normal, {u, 1})};
            if (i > 0) {
                // Points through the middle of the current step, half a step back from this
                // column.
                glm::vec3 outward = glm::normalize(Around(Angle(i, segments) - 0.5f * Angle(1, segments)));
                Triangle(previous[0], current[0], current[1], outward);
                // With a top radius of 0 both top corners meet at the tip, and the second triangle
                // would have no area.
                if (topRadius > 0.0f) {
                    Triangle(previous[0], current[1], previous[1], outward);
                }
            }
            previous[0] = current[0];
            previous[1] = current[1];
        }
    }

    // Lays a grid of rings from the top pole down to the bottom one, with the seam column repeated
    // for the texture. 16 segments give 8 rings, 9 x 17 = 153 vertices and 224 triangles.
    void Sphere(int segments) {
        int rings = std::max(2, segments / 2);
        std::vector<std::uint32_t> grid;
        for (int ring = 0; ring <= rings; ++ring) {
            float theta = std::numbers::pi_v<float> * static_cast<float>(ring) / static_cast<float>(rings);
            for (int i = 0; i <= segments; ++i) {
                float phi = Angle(i, segments);
                glm::vec3 normal{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
                grid.push_back(Vertex(normal * 0.5f, normal,
                                      {static_cast<float>(i) / static_cast<float>(segments),
                                       1.0f - static_cast<float>(ring) / static_cast<float>(rings)}));
            }
        }
        // A row holds segments + 1 vertices, counting the seam.
        auto at = [&](int ring, int i) { return grid[static_cast<std::size_t>(ring * (segments + 1) + i)]; };
        for (int ring = 0; ring < rings; ++ring) {
            for (int i = 0; i < segments; ++i) {
                std::uint32_t a = at(ring, i);
                std::uint32_t b = at(ring, i + 1);
                std::uint32_t c = at(ring + 1, i + 1);
                std::uint32_t d = at(ring + 1, i);
                // The unit sphere is centred on the origin, so the sum of two opposite corners
                // points out through the cell.
                glm::vec3 outward = OriginalPosition(a) + OriginalPosition(c);
                // In the top ring a and b coincide at the pole, and in the bottom ring c and d do;
                // the triangle holding both is left out.
                if (ring > 0) {
                    Triangle(a, b, c, outward);
                }
                if (ring < rings - 1) {
                    Triangle(a, c, d, outward);
                }
            }
        }
    }

    // The unplaced position of a vertex, recovered for orientation tests.
    glm::vec3 OriginalPosition(std::uint32_t index) const {
        return glm::vec3(glm::inverse(placement) * glm::vec4(mesh._vertices[index].position, 1.0f));
    }
};

// The rightmost factor acts on a vertex first: with scale 2, no rotation and position (3,0,0), the
// point (0.5,0,0) lands on (4,0,0).
glm::mat4 Mesh::Place(glm::vec3 position, glm::vec3 scale, glm::vec3 eulerDegrees) {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(Math3D::FromEulerDegrees(eulerDegrees)) *
           glm::scale(glm::mat4(1.0f), scale);
}

void Mesh::Add(Primitive primitive, const glm::mat4& placement, const Color& color, int segments) {
    segments = std::max(3, segments);
    // The placement must be invertible, so no axis may have scale 0: both this normal matrix and
    // OriginalPosition use its inverse.
    Builder builder{*this, placement, glm::transpose(glm::inverse(glm::mat3(placement))), color};
    switch (primitive) {
        case Primitive::Box: builder.Box(); break;
        case Primitive::Plane: builder.Plane(); break;
        case Primitive::Sphere: builder.Sphere(segments); break;
        case Primitive::Cylinder:
            builder.Side(segments, 0.5f);
            builder.Cap(segments, 0.5f, {0, 1, 0});
            builder.Cap(segments, -0.5f, {0, -1, 0});
            break;
        case Primitive::Cone:
            builder.Side(segments, 0.0f);
            builder.Cap(segments, -0.5f, {0, -1, 0});
            break;
    }
    ChangeCounter::Bump();
}

}  // namespace engine::scene3d
