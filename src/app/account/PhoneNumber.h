#pragma once

#include <cstddef>
#include <string_view>

namespace ktplox {

// What the phone fields of the account pages accept as a mobile number.
class PhoneNumber {
public:
    static constexpr std::size_t CHARACTER_COUNT = 11;

    // Exactly eleven ASCII digits: the numbers the server takes. Digits of
    // other scripts (full-width ones) are refused, as the server would.
    static bool IsValid(std::string_view text);
};

}  // namespace ktplox
