#pragma once

#include <istream>

#include "engine/crypto/Bytes.h"

namespace ktplox {

class IOExtensions {
public:
    // Reads the stream in blocks of up to 1024 bytes until a read yields
    // none; the answer is every byte read, in order.
    static engine::crypto::Bytes ReadAllBytes(std::istream& stream);
};

}  // namespace ktplox
