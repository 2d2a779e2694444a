#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/crypto/Bytes.h"

namespace engine::crypto {

// Bytes from the operating system's secure generator (through OpenSSL).
// Safe on any thread. Throws std::runtime_error in the rare case the
// generator cannot deliver: a key or IV must never silently be weak.
class Random {
public:
    static Bytes Generate(std::size_t count);
    static void Fill(std::span<std::uint8_t> output);
};

}  // namespace engine::crypto
