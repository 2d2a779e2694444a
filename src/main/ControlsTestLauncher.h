#pragma once

#include <functional>

#include "engine/core/Component.h"

namespace engine {
class Node;
}

namespace ktplox {

// Pushes the first page once the page stack on the same node has found its
// SafeArea (a push before that is ignored): added after the stack, it starts
// after it.
class ControlsTestLauncher : public engine::Component {
public:
    std::function<engine::Node*()> makePage;

protected:
    void Start() override;
};

}  // namespace ktplox
