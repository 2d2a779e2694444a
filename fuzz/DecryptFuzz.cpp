// Any bytes given to the envelope reader: it must answer (usually nothing)
// without crashing, reading out of bounds or allocating what a forged chunk
// length asks for.

#include <cstddef>
#include <cstdint>
#include <span>

#include "app/foundation/CryptoUtils.h"
#include "engine/core/MainThread.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Log entries are raised at once instead of queueing up for a frame that never comes.
    engine::MainThread::BindToCurrentThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto plain = ktplox::CryptoUtils::Decrypt(std::span<const std::uint8_t>(data, size));
    // A chunked envelope never deciphers to more than its ciphertext.
    if (plain.size() > size) {
        __builtin_trap();
    }
    return 0;
}
