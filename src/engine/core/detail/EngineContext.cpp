/*
 * Owns the one current context, which is created lazily and torn down while still reachable
 * through Context(), so that callbacks run by the teardown find it rather than create another.
 */
#include "engine/core/detail/EngineContext.h"

#include "engine/core/Node.h"
#include "engine/core/detail/Clock.h"

namespace engine::detail {
namespace {

std::unique_ptr<EngineContext> current;

}  // namespace

EngineContext::EngineContext() : time(Clock::NowNanoseconds()), routines(time) {}

void EngineContext::TearDown() {
    for (Scene* scene : scenes.Loaded()) {
        // The count is read again each time because a callback may add roots.
        while (scene->rootCount() > 0) {
            Destroy(scene->GetRoot(0));
        }
    }
    lifecycle.FreePending();
    routines.StopAll();
    delays.AbandonAll();
    scenes.pendingLoads.clear();
}

EngineContext& Context() {
    if (!current) {
        current = std::make_unique<EngineContext>();
    }
    return *current;
}

bool HasContext() { return current != nullptr; }

void DestroyContext() {
    if (current) {
        current->TearDown();
        current.reset();
    }
}

}  // namespace engine::detail
