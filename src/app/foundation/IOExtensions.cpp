/*
 * Drains a stream into memory through a small stack buffer.
 */
#include "app/foundation/IOExtensions.h"

#include <array>

namespace ktplox {

engine::crypto::Bytes IOExtensions::ReadAllBytes(std::istream& stream) {
    constexpr std::size_t BLOCK_SIZE = 1024;
    std::array<char, BLOCK_SIZE> block;
    engine::crypto::Bytes bytes;
    while (true) {
        stream.read(block.data(), block.size());
        // A short last block sets the stream's fail bit but still delivers bytes, so the count
        // decides when to stop: 2500 bytes arrive as 1024, 1024, 452, then 0.
        const auto count = static_cast<std::size_t>(stream.gcount());
        if (count == 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), block.begin(), block.begin() + count);
    }
}

}  // namespace ktplox
