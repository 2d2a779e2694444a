#pragma once

#include "engine/core/Task.h"

namespace ktplox {

// What the launch and the deep links need of the built-in resource pack.
class IResourcePack {
public:
    virtual ~IResourcePack() = default;

    virtual void Initialize() = 0;
    // Makes the pack ready; never fails.
    virtual engine::Task<void> LoadAsync() = 0;
    // The pack is ready for use.
    virtual bool IsUpdateFinish() const = 0;
};

}  // namespace ktplox
