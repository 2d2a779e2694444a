/*
 * Accepts a text by its byte count first, then by each byte's range.
 */
#include "app/account/PhoneNumber.h"

#include <algorithm>

namespace ktplox {

bool PhoneNumber::IsValid(std::string_view text) {
    return text.size() == CHARACTER_COUNT &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace ktplox
