#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace engine::crypto {

// A random (version 4, RFC 4122 variant) GUID from the secure generator.
class Guid {
public:
    static Guid NewGuid();

    // "N": 32 lowercase hexadecimal digits.
    std::string ToStringN() const;
    // "D": 8-4-4-4-12 lowercase digits separated by hyphens (36 characters).
    std::string ToStringD() const;

private:
    explicit Guid(const std::array<std::uint8_t, 16>& value) : _value(value) {}

    std::array<std::uint8_t, 16> _value;
};

}  // namespace engine::crypto
