/*
 * LoadAsync only sets the flag behind IsUpdateFinish and Status, without waiting.
 */
#include "app/startup/NoResourcePack.h"

namespace ktplox {

engine::Task<void> NoResourcePack::LoadAsync() {
    _loaded = true;
    return engine::CompletedTask();
}

}  // namespace ktplox
