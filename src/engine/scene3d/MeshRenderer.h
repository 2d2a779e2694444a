#pragma once

#include <memory>

#include "engine/core/Node.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Mesh.h"

namespace engine::scene3d {

// Draws a mesh in its node's space as opaque, back-face culled geometry;
// the material (white and lit when none is set) multiplies the vertex colours.
class MeshRenderer : public Component {
public:
    const std::shared_ptr<const Mesh>& mesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<const Mesh> mesh);
    const std::shared_ptr<Material>& material() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> material);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<const Mesh> _mesh;
    std::shared_ptr<Material> _material;
};

}  // namespace engine::scene3d
