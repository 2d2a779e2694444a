#pragma once

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/vec2.hpp>

namespace engine::ui {

// The values a layout of a tree reads, in the order it meets them, so a root
// canvas can tell that its tree is as a layout left it. Two records are
// equal only when every value is equal byte for byte: a doubt (a -0 against
// a 0) costs a layout, never a stale one. Keeps its memory from one record
// to the next, so recording every frame does not allocate.
class LayoutRecord {
public:
    void Clear() { _size = 0; }

    // Numbers, flags, enums and pointers: nothing with padding to compare.
    template <typename T>
    void Add(T value) {
        static_assert(std::is_scalar_v<T>);
        std::memcpy(Grow(sizeof(T)), &value, sizeof(T));
    }
    void Add(glm::vec2 value) {
        Add(value.x);
        Add(value.y);
    }
    // A text with its length, so neighbouring texts cannot run into each other.
    void AddText(std::string_view text);

    bool operator==(const LayoutRecord& other) const;

private:
    // Room for that many more bytes at the end.
    std::byte* Grow(std::size_t bytes) {
        if (_size + bytes > _bytes.size()) {
            _bytes.resize(std::max(_bytes.size() * 2, _size + bytes));
        }
        std::byte* at = _bytes.data() + _size;
        _size += bytes;
        return at;
    }

    std::vector<std::byte> _bytes;
    std::size_t _size = 0;
};

}  // namespace engine::ui
