#pragma once

#include <string>

#include "engine/core/Node.h"

namespace ktplox {

// A message that a scene's template attaches to a node for its code to read.
class MessageBox : public engine::Component {
public:
    std::string message;
};

}  // namespace ktplox
