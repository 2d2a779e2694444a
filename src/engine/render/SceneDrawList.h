#pragma once

#include <functional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/media/Texture2D.h"
#include "engine/render/RasterTypes.h"
#include "engine/render/TrianglePipeline.h"

namespace engine::scene3d {
class Camera;
}
namespace engine::ui {
class Canvas;
}

namespace engine::render {

// The screen triangles one camera draws, gathered from the loaded scenes in
// drawing order: the meshes (opaque, lit per vertex, tree order), the sprite
// masks, then the sprites and world space canvases blended back to front
// (lower sorting order first, then farther first, then tree order).
class SceneDrawList {
public:
    // The picture of a world space canvas; null draws nothing for it.
    using CanvasTexture = std::function<const Texture2D*(ui::Canvas& canvas)>;

    SceneDrawList(const scene3d::Camera& camera, const TrianglePipeline& pipeline, const CanvasTexture& canvasTexture);

    const std::vector<ScreenTriangle>& opaque() const { return _opaque; }
    const std::vector<ScreenTriangle>& masks() const { return _masks; }
    const std::vector<ScreenTriangle>& blended() const { return _blended; }

private:
    struct Lighting;
    struct Quad;

    void AddMeshes(const Lighting& lighting);
    void AddMasks(const Lighting& lighting);
    void AddBlended(const Lighting& lighting, const CanvasTexture& canvasTexture);
    void SubmitQuad(const Quad& quad, const Lighting& lighting, std::vector<ScreenTriangle>& out) const;

    const TrianglePipeline& _pipeline;
    glm::mat4 _viewProjection;
    glm::mat4 _worldToCamera;
    std::vector<ScreenTriangle> _opaque;
    std::vector<ScreenTriangle> _masks;
    std::vector<ScreenTriangle> _blended;
};

}  // namespace engine::render
