#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/Texture2D.h"
#include "engine/scene3d/Material.h"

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
    // The float property of the blur material that holds the blur size.
    static constexpr const char* BLUR_SIZE_PROPERTY = "_BlurSize";

    // The taps from the centre outwards: taps[0] is the centre, taps[k] the
    // weight of both neighbours k pixels away.
    static std::vector<std::uint16_t> Taps(float blurSize);

    // Both throw std::invalid_argument when source and destination differ in size.
    static void Rows(const Texture2D& source, Texture2D& destination, float blurSize);
    static void Columns(const Texture2D& source, Texture2D& destination, float blurSize);

    // A material whose pass 0 is Rows and pass 1 Columns, at its BLUR_SIZE_PROPERTY (0 to begin with).
    static std::shared_ptr<scene3d::Material> CreateMaterial();
};

}  // namespace engine::render
