/*
 * Swaps the shared mesh or material and bumps the change counter, as enabling and disabling do,
 * even if the same pointer is set again.
 */
#include "engine/scene3d/MeshRenderer.h"

#include "engine/core/ChangeCounter.h"

namespace engine::scene3d {

void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> mesh) {
    _mesh = std::move(mesh);
    ChangeCounter::Bump();
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    _material = std::move(material);
    ChangeCounter::Bump();
}

void MeshRenderer::OnEnable() { ChangeCounter::Bump(); }
void MeshRenderer::OnDisable() { ChangeCounter::Bump(); }

}  // namespace engine::scene3d
