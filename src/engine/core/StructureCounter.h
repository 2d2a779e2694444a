#pragma once

#include <cstdint>

namespace engine {

// Counts changes to the shape of the node trees: nodes created, moved,
// activated, deactivated or destroyed, components added, enabled, disabled
// or destroyed, rect transforms added. Code that keeps pointers into a tree
// from one frame to the next (the layout of a canvas) may use them while
// this has not moved: nothing it points at has been freed. Main thread.
class StructureCounter {
public:
    static void Bump() noexcept { ++Counter(); }
    static std::uint64_t Value() noexcept { return Counter(); }

private:
    static std::uint64_t& Counter() noexcept {
        static std::uint64_t counter = 0;
        return counter;
    }
};

}  // namespace engine
