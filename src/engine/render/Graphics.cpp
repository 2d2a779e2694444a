/*
 * Forwards blits to the material and keeps returned textures in one pool shared by the whole
 * process: ReleaseTemporary appends to it, and GetTemporary takes out the first exact size match
 * or creates a texture.
 */
#include "engine/render/Graphics.h"

#include <algorithm>
#include <vector>

namespace engine::render {
namespace {

std::vector<std::shared_ptr<Texture2D>>& Pool() {
    static std::vector<std::shared_ptr<Texture2D>> pool;
    return pool;
}

}  // namespace

void Graphics::Blit(const Texture2D& source, Texture2D& destination, const scene3d::Material& material, int pass) {
    material.Blit(source, destination, pass);
}

std::shared_ptr<Texture2D> Graphics::GetTemporary(int width, int height) {
    auto& pool = Pool();
    auto found = std::find_if(pool.begin(), pool.end(), [&](const std::shared_ptr<Texture2D>& texture) {
        return texture->Width() == width && texture->Height() == height;
    });
    if (found == pool.end()) {
        return Texture2D::CreateForOverwrite(width, height);
    }
    // Moving the pointer out and erasing its slot keeps the pool from lending the same texture
    // twice.
    auto texture = std::move(*found);
    pool.erase(found);
    return texture;
}

void Graphics::ReleaseTemporary(std::shared_ptr<Texture2D> texture) {
    if (texture) {
        Pool().push_back(std::move(texture));
    }
}

void Graphics::ClearTemporaries() { Pool().clear(); }

}  // namespace engine::render
