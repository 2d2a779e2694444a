#pragma once

#include "engine/core/Node.h"

namespace ktplox {

// Closes the gaps that hidden iOS-only entries leave in a vertical list:
// when the node starts, every other child moves up by the heights of the
// iOS entries above it and the list shrinks by all of them.
class PlatformSpecLayoutController : public engine::Component {
public:
    void UpdateSpecLayout();

protected:
    void Start() override;
};

}  // namespace ktplox
