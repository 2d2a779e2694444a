#pragma once

#include <cstdint>
#include <vector>

#include "engine/media/Texture2D.h"

namespace engine::render {

// The separable Gaussian blur of the eyepiece: one pass along rows, one along
// columns, sigma = SIGMA_PER_BLUR_SIZE x blur size pixels, radius ceil(3
// sigma), integer taps that sum to 256 (the rounding rest on the centre tap),
// edges replicated. A blur size of 0 copies exactly. Sums are kept in 16 bits
// (256 x 255 fits), symmetric taps are added before multiplying.
class GaussianBlur {
public:
    static constexpr float SIGMA_PER_BLUR_SIZE = 40.0f;
    static constexpr int TAP_SUM = 256;

    // The taps from the centre outwards: taps[0] is the centre, taps[k] the
    // weight of both neighbours k pixels away.
    static std::vector<std::uint16_t> Taps(float blurSize);

    // Both throw std::invalid_argument when source and destination differ in size.
    static void Rows(const Texture2D& source, Texture2D& destination, float blurSize);
    static void Columns(const Texture2D& source, Texture2D& destination, float blurSize);
};

}  // namespace engine::render
