#pragma once

#include <cstdint>
#include <vector>

#include "engine/media/ImageCodec.h"
#include "engine/media/Texture2D.h"

namespace ktplox::testing {

// A PNG of one colour, as a picture file would hold it.
inline std::vector<std::uint8_t> SolidPng(int width, int height, engine::Color32 color) {
    engine::Texture2D texture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            texture.SetPixel(x, y, color);
        }
    }
    return engine::ImageCodec::EncodePNG(texture);
}

}  // namespace ktplox::testing
