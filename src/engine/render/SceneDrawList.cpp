/*
 * Turns the active meshes, sprite masks, sprites and world space canvases into screen triangles
 * for one camera, all within the constructor. Lighting first takes a snapshot of the lights, which
 * the Add methods use to colour vertices before the TrianglePipeline receives them. Meshes submit
 * their triangles directly, while masks, sprites and canvases are described as a Quad and pass
 * through SubmitQuad. The blended quads are collected and sorted before they are submitted, since
 * their order decides the picture. The triangles keep plain texture pointers, so those textures
 * must outlive the filling.
 */
#include "engine/render/SceneDrawList.h"

#include <algorithm>
#include <array>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/scene3d/ActiveComponents.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/SpriteMask.h"
#include "engine/scene3d/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::render {
namespace {

glm::vec4 ToVector(const Color& color) { return {color.r, color.g, color.b, color.a}; }

// A sprite's quad in its node's plane: corners bottom-left, bottom-right,
// top-right, top-left, with texture coordinates.
std::array<glm::vec3, 4> SpriteCorners(const Sprite& sprite) {
    glm::vec2 size = sprite.Size();
    // The pivot is a fraction of the size and lands on the node's origin: a 2 x 1 sprite with
    // pivot (0.5, 0.5) spans -1 to 1 and -0.5 to 0.5.
    glm::vec2 low = -sprite.Pivot() * size;
    glm::vec2 high = low + size;
    return {glm::vec3(low.x, low.y, 0), glm::vec3(high.x, low.y, 0), glm::vec3(high.x, high.y, 0),
            glm::vec3(low.x, high.y, 0)};
}

std::array<glm::vec2, 4> SpriteTextureCoordinates(const Sprite& sprite, bool flipX, bool flipY) {
    const Texture2D& texture = *sprite.Texture();
    const Rect& rect = sprite.TextureRect();
    auto width = static_cast<float>(texture.Width());
    auto height = static_cast<float>(texture.Height());
    float left = rect.x / width;
    float right = (rect.x + rect.width) / width;
    // Texture rows run top first; coordinates have v = 0 at the bottom.
    float bottom = 1.0f - (rect.y + rect.height) / height;
    // On a texture 100 rows high, a rect at y 10 with height 20 gives top 0.9 and bottom 0.7.
    float top = 1.0f - rect.y / height;
    // Flipping swaps texture coordinates only, so the corners and their winding stay as they are.
    if (flipX) {
        std::swap(left, right);
    }
    if (flipY) {
        std::swap(bottom, top);
    }
    return {glm::vec2(left, bottom), glm::vec2(right, bottom), glm::vec2(right, top), glm::vec2(left, top)};
}

}  // namespace

// The ambient light and the active lights, read once per draw list so that shading a vertex does
// not search the scene again.
struct SceneDrawList::Lighting {
    struct Source {
        scene3d::Light::Type type;
        glm::vec3 position;
        glm::vec3 towardsLight;  // directional lights
        glm::vec3 color;         // colour x intensity
        float range;
    };
    glm::vec3 ambient;
    std::vector<Source> sources;

    Lighting() {
        Color light = scene3d::Light::ambientLight();
        ambient = {light.r, light.g, light.b};
        for (const scene3d::Light* source : scene3d::ActiveComponents<scene3d::Light>()) {
            const Transform& transform = source->node().transform();
            Color color = source->color();
            // A directional light shines along its node's forward axis, so the direction towards
            // it is the negated one.
            sources.push_back({source->type(), transform.position(), -transform.forward(),
                               glm::vec3(color.r, color.g, color.b) * source->intensity(), source->range()});
        }
    }

    // Lambert: the light reaching a surface point with a unit normal.
    glm::vec3 At(glm::vec3 position, glm::vec3 normal) const {
        glm::vec3 total = ambient;
        for (const auto& source : sources) {
            if (source.type == scene3d::Light::Type::Directional) {
                // Surfaces turned away give a negative dot product, which is cut to 0 so that a
                // light cannot darken them. Direction alone counts here: position and range play
                // no part.
                total += source.color * std::max(0.0f, glm::dot(normal, source.towardsLight));
                continue;
            }
            glm::vec3 offset = source.position - position;
            float distance = glm::length(offset);
            // Both divisions below depend on this test: a distance of 0 has no direction, and a
            // range of 0 or less is always reached by the distance.
            if (distance >= source.range || distance <= 0.0f) {
                continue;
            }
            // The fade is squared: at distance 5 of range 10 it is 0.5, so a surface facing the
            // light gets a quarter of its colour. It reaches 0 at the range, without a visible
            // edge.
            float fade = 1.0f - distance / source.range;
            total += source.color * std::max(0.0f, glm::dot(normal, offset / distance)) * fade * fade;
        }
        return total;
    }
};

// A textured quad in a node's plane, to be blended.
struct SceneDrawList::Quad {
    // The corners are in the node's own space, and corners and uv share one order, which
    // SubmitQuad needs to split the quad.
    glm::mat4 toWorld;
    std::array<glm::vec3, 4> corners;
    std::array<glm::vec2, 4> uv;
    glm::vec4 color;
    bool lit;
    RasterStyle style;
};

SceneDrawList::SceneDrawList(const scene3d::Camera& camera, const TrianglePipeline& pipeline,
                             const CanvasTexture& canvasTexture)
    : _pipeline(pipeline),
      _viewProjection(camera.projectionMatrix() * camera.worldToCameraMatrix()),
      _worldToCamera(camera.worldToCameraMatrix()) {
    // The lights come first because all three steps shade with them. The steps fill separate
    // lists, so the drawing order between the lists is left to the reader of this object.
    Lighting lighting;
    AddMeshes(lighting);
    AddMasks(lighting);
    AddBlended(lighting, canvasTexture);
}

void SceneDrawList::AddMeshes(const Lighting& lighting) {
    std::vector<ClipVertex> projected;
    for (const scene3d::MeshRenderer* renderer : scene3d::ActiveComponents<scene3d::MeshRenderer>()) {
        const scene3d::Mesh* mesh = renderer->mesh().get();
        if (!mesh) {
            continue;
        }
        const scene3d::Material* material = renderer->material().get();
        // A renderer without a material is drawn white, lit and untextured.
        glm::vec4 tint = material ? ToVector(material->color()) : glm::vec4(1.0f);
        bool lit = !material || material->lit();
        const glm::mat4& toWorld = renderer->node().transform().localToWorldMatrix();
        // Normals need the inverse transpose to stay perpendicular under uneven scaling. With x
        // scaled by 2, the tangent (1, -1, 0) becomes (2, -1, 0) and the normal (1, 1, 0) becomes
        // (0.5, 1, 0), whose dot product is still 0.
        glm::mat3 normalToWorld = glm::transpose(glm::inverse(glm::mat3(toWorld)));
        glm::mat4 toClip = _viewProjection * toWorld;
        projected.clear();
        for (const auto& vertex : mesh->vertices()) {
            glm::vec4 color = ToVector(vertex.color) * tint;
            if (lit) {
                glm::vec3 world = glm::vec3(toWorld * glm::vec4(vertex.position, 1.0f));
                glm::vec3 light = lighting.At(world, glm::normalize(normalToWorld * vertex.normal));
                // Light scales red, green and blue only; alpha keeps the product of vertex and
                // tint.
                color = glm::vec4(glm::vec3(color) * light, color.a);
            }
            projected.push_back({toClip * glm::vec4(vertex.position, 1.0f), color, vertex.uv});
        }
        RasterStyle style{RasterKind::Opaque, material ? material->mainTexture().get() : nullptr};
        const auto& indices = mesh->indices();
        // An incomplete last triple is left out: 7 indices give two triangles. Adding 2 to i,
        // rather than subtracting from the unsigned size, also keeps an empty list from wrapping
        // around. Every index must be below the vertex count, as projected has one entry per
        // vertex.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            _pipeline.Submit(projected[indices[i]], projected[indices[i + 1]], projected[indices[i + 2]], style,
                             _opaque);
        }
    }
}

void SceneDrawList::AddMasks(const Lighting& lighting) {
    for (const scene3d::SpriteMask* mask : scene3d::ActiveComponents<scene3d::SpriteMask>()) {
        const Sprite* sprite = mask->sprite().get();
        if (!sprite) {
            continue;
        }
        // The last argument turns back face culling off, so a mask also works when seen from
        // behind or mirrored by its node's scale.
        RasterStyle style{RasterKind::Mask, sprite->Texture().get(), MaskTest::None, mask->alphaCutoff(), false};
        SubmitQuad({mask->node().transform().localToWorldMatrix(), SpriteCorners(*sprite),
                    SpriteTextureCoordinates(*sprite, false, false), glm::vec4(1.0f), false, style},
                   lighting, _masks);
    }
}

void SceneDrawList::AddBlended(const Lighting& lighting, const CanvasTexture& canvasTexture) {
    struct Item {
        int sortingOrder;
        float distance;
        Quad quad;
    };
    std::vector<Item> items;
    // Takes the camera space z of the node's origin, the matrix's translation column. One value
    // stands for the whole quad, so quads that cross are still ordered as wholes.
    auto distanceOf = [this](const glm::mat4& toWorld) { return (_worldToCamera * toWorld[3]).z; };
    for (const scene3d::SpriteRenderer* renderer : scene3d::ActiveComponents<scene3d::SpriteRenderer>()) {
        const Sprite* sprite = renderer->sprite().get();
        if (!sprite) {
            continue;
        }
        auto interaction = renderer->maskInteraction();
        MaskTest test = interaction == scene3d::SpriteRenderer::MaskInteraction::VisibleInsideMask    ? MaskTest::Inside
                        : interaction == scene3d::SpriteRenderer::MaskInteraction::VisibleOutsideMask ? MaskTest::Outside
                                                                                                       : MaskTest::None;
        glm::vec4 color = ToVector(renderer->color());
        if (renderer->material()) {
            color *= ToVector(renderer->material()->color());
        }
        const glm::mat4& toWorld = renderer->node().transform().localToWorldMatrix();
        items.push_back({renderer->sortingOrder(), distanceOf(toWorld),
                         {toWorld, SpriteCorners(*sprite),
                          SpriteTextureCoordinates(*sprite, renderer->flipX(), renderer->flipY()), color,
                          renderer->lit(), RasterStyle{RasterKind::Blend, sprite->Texture().get(), test, 0.0f, false}}});
    }
    for (ui::Canvas* canvas : scene3d::ActiveComponents<ui::Canvas>()) {
        const ui::RectTransform* rect = ui::RectTransform::Find(&canvas->node());
        if (canvas->renderMode != ui::Canvas::RenderMode::WorldSpace || !canvas->isRootCanvas() || !rect) {
            continue;
        }
        // The callback runs while the list is being built, and its picture goes into the style as
        // a bare pointer. It has to stay valid until the triangles have been filled.
        const Texture2D* picture = canvasTexture ? canvasTexture(*canvas) : nullptr;
        if (!picture) {
            continue;
        }
        // The rect is relative to the canvas node and already carries the pivot's offset in x and
        // y, so its corners need only the node's matrix.
        Rect area = rect->rect();
        const glm::mat4& toWorld = canvas->node().transform().localToWorldMatrix();
        std::array<glm::vec3, 4> corners{glm::vec3(area.x, area.y, 0), glm::vec3(area.x + area.width, area.y, 0),
                                         glm::vec3(area.x + area.width, area.y + area.height, 0),
                                         glm::vec3(area.x, area.y + area.height, 0)};
        items.push_back({canvas->sortingOrder, distanceOf(toWorld),
                         {toWorld, corners, {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)},
                          glm::vec4(1.0f), false, RasterStyle{RasterKind::Blend, picture, MaskTest::None, 0.0f, false}}});
    }
    // Orders and distances of (0, 5), (1, 9) and (0, 8) are drawn as (0, 8), (0, 5), (1, 9). A
    // stable sort keeps full ties in the order they were gathered, sprites before canvases, so
    // they do not swap from frame to frame.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.distance > b.distance;
    });
    for (const Item& item : items) {
        SubmitQuad(item.quad, lighting, _blended);
    }
}

void SceneDrawList::SubmitQuad(const Quad& quad, const Lighting& lighting, std::vector<ScreenTriangle>& out) const {
    glm::mat4 toClip = _viewProjection * quad.toWorld;
    // The quad's front faces -Z of its node.
    glm::vec3 normal = glm::normalize(glm::transpose(glm::inverse(glm::mat3(quad.toWorld))) * glm::vec3(0, 0, -1));
    std::array<ClipVertex, 4> corners{};
    for (std::size_t i = 0; i < 4; ++i) {
        glm::vec4 color = quad.color;
        if (quad.lit) {
            glm::vec3 world = glm::vec3(quad.toWorld * glm::vec4(quad.corners[i], 1.0f));
            color = glm::vec4(glm::vec3(color) * lighting.At(world, normal), color.a);
        }
        corners[i] = {toClip * glm::vec4(quad.corners[i], 1.0f), color, quad.uv[i]};
    }
    // Both triangles share the diagonal from corner 0 to corner 2 and run the same way round, so
    // they face the same side.
    _pipeline.Submit(corners[0], corners[1], corners[2], quad.style, out);
    _pipeline.Submit(corners[0], corners[2], corners[3], quad.style, out);
}

}  // namespace engine::render
