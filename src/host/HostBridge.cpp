#include "host/HostBridge.h"

#include <mutex>

namespace host {
namespace {

// Log lines reach the host from any thread, so the slot is guarded.
std::mutex currentMutex;
std::shared_ptr<HostBridge> current;

}  // namespace

void HostBridge::Install(std::shared_ptr<HostBridge> host) {
    std::lock_guard lock(currentMutex);
    current = std::move(host);
}

std::shared_ptr<HostBridge> HostBridge::Current() {
    std::lock_guard lock(currentMutex);
    if (!current) {
        throw HostError("no host");
    }
    return current;
}

}  // namespace host
