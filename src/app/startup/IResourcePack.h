#pragma once

#include <cstdint>

#include "engine/core/Task.h"

namespace ktplox {

enum class UpdateStatus : std::int32_t {
    UnUpdate = 0,
    Updating = 1,
    UpdateFail = 2,
    UpdateFinish = 3,
};

// What the launch and the deep links need of the built-in resource pack.
class IResourcePack {
public:
    virtual ~IResourcePack() = default;

    virtual void Initialize() = 0;
    // Makes the pack ready; never fails.
    virtual engine::Task<void> LoadAsync() = 0;
    // The pack is ready for use.
    virtual bool IsUpdateFinish() const = 0;
    // The pack's update, as the intro slides report it.
    virtual UpdateStatus Status() const = 0;
    // The download's own 0..100 scale.
    virtual std::int32_t DownloadingPercent() const = 0;
    // Unix seconds when the update started; 0 when none did.
    virtual std::int64_t StartUpdateTime() const = 0;
};

}  // namespace ktplox
