/*
 * Keeps a material's properties and runs its image passes. Each setter here ends in Changed(),
 * which moves both the material's own version and the global change counter.
 */
#include "engine/scene3d/Material.h"

#include <stdexcept>

#include "engine/core/ChangeCounter.h"

namespace engine::scene3d {

void Material::SetColor(const Color& color) {
    _color = color;
    Changed();
}

void Material::SetMainTexture(std::shared_ptr<Texture2D> texture) {
    _mainTexture = std::move(texture);
    Changed();
}

void Material::SetLit(bool lit) {
    _lit = lit;
    Changed();
}

// Looks up with find, as operator[] would insert the name and make HasProperty true after a mere
// read.
float Material::GetFloat(const std::string& name) const {
    auto it = _floats.find(name);
    return it == _floats.end() ? 0.0f : it->second;
}

void Material::SetFloat(const std::string& name, float value) {
    _floats[name] = value;
    Changed();
}

void Material::Changed() {
    ++_version;
    ChangeCounter::Bump();
}

void Material::Blit(const Texture2D& source, Texture2D& destination, int pass) const {
    // Checked first because the vector's operator[] does not check; with two passes only 0 and 1
    // get through.
    if (pass < 0 || pass >= passCount()) {
        throw std::out_of_range("material has no pass " + std::to_string(pass));
    }
    _passes[static_cast<std::size_t>(pass)](source, destination, *this);
}

}  // namespace engine::scene3d
