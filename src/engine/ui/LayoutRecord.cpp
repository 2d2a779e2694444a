/*
 * Packs values into bytes compared as one block; a text's length goes first, so "ab" then "c"
 * differs from "a" then "bc".
 */
#include "engine/ui/LayoutRecord.h"

namespace engine::ui {

void LayoutRecord::AddText(std::string_view text) {
    Add(text.size());
    if (!text.empty()) {
        std::memcpy(Grow(text.size()), text.data(), text.size());
    }
}

bool LayoutRecord::operator==(const LayoutRecord& other) const {
    return _size == other._size && (_size == 0 || std::memcmp(_bytes.data(), other._bytes.data(), _size) == 0);
}

}  // namespace engine::ui
