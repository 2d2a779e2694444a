#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/teaching/ITeachingDetail.h"

namespace ktplox {

// What the teaching desk plays: a question with its answer's paragraphs.
class ITeachingItem {
public:
    using DetailList = std::vector<std::shared_ptr<const ITeachingDetail>>;

    virtual ~ITeachingItem() = default;

    virtual const std::string& ID() const = 0;
    // The question: the label of its button and the student's speech bubble.
    virtual const std::string& Title() const = 0;
    // In playing order.
    virtual const DetailList& Details() const = 0;
};

}  // namespace ktplox
