#pragma once

#include <memory>

#include "engine/media/Texture2D.h"
#include "engine/scene3d/Material.h"

namespace engine::render {

// Image operations of post-processing effects: running a material's pass and
// lending temporary textures, so an effect that runs every frame allocates
// nothing once its sizes have been seen. Main thread.
class Graphics {
public:
    // Runs the material's pass from source into destination; throws
    // std::out_of_range for a pass the material lacks.
    static void Blit(const Texture2D& source, Texture2D& destination, const scene3d::Material& material, int pass);

    // A texture of that size from the pool (contents left from its last use),
    // or a new one when the pool has none; give it back with ReleaseTemporary.
    static std::shared_ptr<Texture2D> GetTemporary(int width, int height);
    static void ReleaseTemporary(std::shared_ptr<Texture2D> texture);
    // Empties the pool.
    static void ClearTemporaries();
};

}  // namespace engine::render
