#pragma once

#include "app/startup/IResourcePack.h"

namespace ktplox {

// The resources of an app that packages no resource pack: nothing to
// unpack, ready once loaded.
class NoResourcePack : public IResourcePack {
public:
    void Initialize() override {}
    engine::Task<void> LoadAsync() override;
    bool IsUpdateFinish() const override { return _loaded; }
    UpdateStatus Status() const override { return _loaded ? UpdateStatus::UpdateFinish : UpdateStatus::UnUpdate; }
    std::int32_t DownloadingPercent() const override { return 0; }
    std::int64_t StartUpdateTime() const override { return 0; }

private:
    bool _loaded = false;
};

}  // namespace ktplox
