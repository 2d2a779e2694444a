#pragma once

#include <cstdint>
#include <string>

namespace ktplox {

// One timed paragraph of a teaching item's answer.
class ITeachingDetail {
public:
    virtual ~ITeachingDetail() = default;

    // Whole seconds into the item's sound at which this paragraph becomes
    // the shown one; the first paragraph has 0.
    virtual std::int32_t StartPoint() const = 0;
    // Shown in the teacher's chat box.
    virtual const std::string& Text() const = 0;
};

}  // namespace ktplox
