#pragma once

namespace engine {

// Depth-stencil formats a render texture can be created with.
enum class GraphicsFormat {
    None,                // no depth or stencil buffer
    D24_UNorm_S8_UInt,   // 24-bit normalised depth, 8-bit stencil
    D32_SFloat_S8_UInt,  // 32-bit float depth, 8-bit stencil
};

// The enumerator's name, for logs.
constexpr const char* GraphicsFormatName(GraphicsFormat format) {
    switch (format) {
        case GraphicsFormat::None: return "None";
        case GraphicsFormat::D24_UNorm_S8_UInt: return "D24_UNorm_S8_UInt";
        case GraphicsFormat::D32_SFloat_S8_UInt: return "D32_SFloat_S8_UInt";
    }
    return "None";
}

}  // namespace engine
