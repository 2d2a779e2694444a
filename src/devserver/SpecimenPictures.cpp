/*
 * Draws a cell pattern pixel by pixel, encodes it as PNG and keeps the bytes in a map for later
 * requests. The id becomes a seed, and each pixel's colour depends only on that seed, the stain,
 * the pixel's position and the cell size, so no random state is carried between pixels. A pixel is
 * classed by its distances to the two nearest cell centres: border, core, or grainy filling.
 */
#include "devserver/SpecimenPictures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/media/ImageCodec.h"

namespace devserver {
namespace {

// Sets the scale: a slice is 1024 / 64 = 16 cells wide, an icon 160 / 40 = 4.
constexpr int SLICE_CELL_SIDE = 64;
constexpr int ICON_CELL_SIDE = 40;

// An integer hash spread over 32 bits, so neighbouring inputs look unrelated.
std::uint32_t Mix(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

// Mixing y before x is added makes (1, 2) and (2, 1) hash differently. Negative coordinates, which
// Nearest asks for at the left and top edges, wrap to large unsigned values and are fine here.
std::uint32_t Hash(std::uint32_t seed, int x, int y) {
    return Mix(seed ^ Mix(static_cast<std::uint32_t>(x) * 0x9e3779b1U ^ Mix(static_cast<std::uint32_t>(y))));
}

// In [0, 1).
float Unit(std::uint32_t hash) { return static_cast<float>(hash >> 8) / static_cast<float>(1U << 24); }

// Written out instead of using std::hash, whose values may differ between libraries. The cast to
// unsigned char gives the same seed whether char is signed or not.
std::uint32_t SeedOf(const std::string& id) {
    std::uint32_t seed = 2166136261U;
    for (const char c : id) {
        seed = (seed ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    return seed;
}

// The clamp must come before the cast, since converting an out-of-range float to an integer is
// undefined.
std::uint8_t Scaled(std::uint8_t channel, float factor) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<float>(channel) * factor, 0.0f, 255.0f));
}

engine::Color32 Shade(engine::Color32 stain, float factor) {
    return {Scaled(stain.r, factor), Scaled(stain.g, factor), Scaled(stain.b, factor), 255};
}

// Towards white by amount in [0, 1].
engine::Color32 Lighten(engine::Color32 stain, float amount) {
    const auto towardsWhite = [amount](std::uint8_t channel) {
        return static_cast<std::uint8_t>(static_cast<float>(channel) + (255.0f - static_cast<float>(channel)) * amount);
    };
    return {towardsWhite(stain.r), towardsWhite(stain.g), towardsWhite(stain.b), 255};
}

struct NearestCells {
    float nearest = std::numeric_limits<float>::max();
    float second = std::numeric_limits<float>::max();
};

// One jittered centre per grid cell; the distances to the two nearest of
// the 3 x 3 around the pixel.
NearestCells Nearest(std::uint32_t seed, int x, int y, int cellSide) {
    NearestCells cells;
    const int gridX = x / cellSide;
    const int gridY = y / cellSide;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const std::uint32_t hash = Hash(seed, gridX + dx, gridY + dy);
            // Keeps each centre between 0.2 and 0.8 of its cell, so for cell 0 with side 64 it
            // lies between 12.8 and 51.2. The y position hashes once more so that it doesn't
            // follow x.
            const float centreX = (static_cast<float>(gridX + dx) + 0.2f + 0.6f * Unit(hash)) * cellSide;
            const float centreY = (static_cast<float>(gridY + dy) + 0.2f + 0.6f * Unit(Mix(hash))) * cellSide;
            const float offsetX = static_cast<float>(x) - centreX;
            const float offsetY = static_cast<float>(y) - centreY;
            const float distance = offsetX * offsetX + offsetY * offsetY;
            // A new nearest centre pushes the old one down to second. Squared distances order the
            // same way, so the roots are taken only for the two results.
            if (distance < cells.nearest) {
                cells.second = cells.nearest;
                cells.nearest = distance;
            } else if (distance < cells.second) {
                cells.second = distance;
            }
        }
    }
    cells.nearest = std::sqrt(cells.nearest);
    cells.second = std::sqrt(cells.second);
    return cells;
}

engine::Color32 TissueAt(std::uint32_t seed, engine::Color32 stain, int x, int y, int cellSide) {
    const NearestCells cells = Nearest(seed, x, y, cellSide);
    const float membraneWidth = std::max(1.5f, static_cast<float>(cellSide) / 24.0f);
    // The two distances are almost equal along the line between neighbouring cells, which draws
    // the border. The limit is about 2.67 for side 64 and 1.67 for side 40, so distances of 20 and
    // 22 make a border pixel in a slice but not in an icon.
    if (cells.second - cells.nearest < membraneWidth) {
        return Shade(stain, 0.45f);
    }
    if (cells.nearest < static_cast<float>(cellSide) * 0.16f) {
        return Shade(stain, 0.7f);
    }
    // The changed seed keeps the grain independent of the hashes that place the centres. About
    // 1.5% of the remaining pixels become dark specks.
    const std::uint32_t grain = Hash(seed ^ 0x5bd1e995U, x, y);
    if (Unit(grain) > 0.985f) {
        return Shade(stain, 0.8f);
    }
    return Lighten(stain, 0.45f + 0.2f * Unit(Mix(grain)));
}

engine::Texture2D Tissue(const std::string& id, engine::Color32 stain, int side, int cellSide) {
    const std::uint32_t seed = SeedOf(id);
    engine::Texture2D texture(side, side);
    for (int y = 0; y < side; ++y) {
        std::uint8_t* pixel = texture.Row(y).data();
        for (int x = 0; x < side; ++x, pixel += engine::Texture2D::BYTES_PER_PIXEL) {
            const engine::Color32 colour = TissueAt(seed, stain, x, y, cellSide);
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
            pixel[3] = colour.a;
        }
    }
    return texture;
}

}  // namespace

// The prefix keeps the icon and the slice of one id apart in the shared map.
std::string SpecimenPictures::Icon(const std::string& id, engine::Color32 stain) {
    return Picture("icon/" + id, id, stain, ICON_SIDE, ICON_CELL_SIDE);
}

std::string SpecimenPictures::Slice(const std::string& id, engine::Color32 stain) {
    return Picture("slice/" + id, id, stain, SLICE_SIDE, SLICE_CELL_SIDE);
}

// The stain is not part of the key, so an id must always come with the same stain. The lock is
// held while drawing: a second request for the same picture waits and then finds it, and the
// result is copied out before the lock is released.
std::string SpecimenPictures::Picture(const std::string& key, const std::string& id, engine::Color32 stain, int side,
                                      int cellSide) {
    std::lock_guard lock(_mutex);
    auto picture = _pictures.find(key);
    if (picture == _pictures.end()) {
        const std::vector<std::uint8_t> png = engine::ImageCodec::EncodePNG(Tissue(id, stain, side, cellSide));
        picture = _pictures.emplace(key, std::string(png.begin(), png.end())).first;
    }
    return picture->second;
}

}  // namespace devserver
