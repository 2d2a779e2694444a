/*
 * Turns the figures of statvfs into bytes, widening to 64 bits before multiplying so narrower
 * fields do not overflow.
 */
#include "engine/io/DiskSpace.h"

#include <sys/statvfs.h>

namespace engine {

std::optional<std::uint64_t> AvailableBytes(const std::filesystem::path& dir) {
    struct statvfs info {};
    if (::statvfs(dir.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace engine
