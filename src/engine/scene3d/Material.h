#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/media/Texture2D.h"

namespace engine::scene3d {

// How a surface is drawn: a colour that multiplies the vertex or sprite
// colour, an optional texture, lit or unlit, named float properties, and
// image passes for post-processing (Blit).
class Material {
public:
    // Writes destination from source; reads the material's properties.
    using Pass = std::function<void(const Texture2D& source, Texture2D& destination, const Material& material)>;

    const Color& color() const { return _color; }
    void SetColor(const Color& color);
    const std::shared_ptr<Texture2D>& mainTexture() const { return _mainTexture; }
    void SetMainTexture(std::shared_ptr<Texture2D> texture);
    bool lit() const { return _lit; }
    void SetLit(bool lit);

    // 0 for a property never set.
    float GetFloat(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    bool HasProperty(const std::string& name) const { return _floats.contains(name); }

    void SetPasses(std::vector<Pass> passes) { _passes = std::move(passes); }
    int passCount() const { return static_cast<int>(_passes.size()); }
    // Runs one pass; throws std::out_of_range for a pass the material lacks.
    void Blit(const Texture2D& source, Texture2D& destination, int pass) const;

    // Moves with every change of the colour, texture, lighting or a property.
    std::uint64_t Version() const { return _version; }

private:
    void Changed();

    Color _color = Color::White();
    std::shared_ptr<Texture2D> _mainTexture;
    bool _lit = true;
    std::map<std::string, float, std::less<>> _floats;
    std::vector<Pass> _passes;
    std::uint64_t _version = 0;
};

}  // namespace engine::scene3d
