/*
 * Splits a path at slashes and tests each piece as a plain file name, so absolute paths and ".."
 * steps are refused.
 */
#include "engine/io/PathSafety.h"

namespace engine {

bool IsSafePathComponent(std::string_view text) {
    if (text.empty() || text == "." || text == "..") {
        return false;
    }
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
    return text.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsSafeRelativePath(std::string_view text, bool allowTrailingSlash) {
    if (allowTrailingSlash && text.size() > 1 && text.back() == '/') {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('/', start);
        // "a//b" has an empty middle piece and "/a" an empty first one, so both fail.
        if (!IsSafePathComponent(text.substr(start, end - start))) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
}

}  // namespace engine
