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

private:
    bool _loaded = false;
};

}  // namespace ktplox
