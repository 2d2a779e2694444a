#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace engine {

// The bytes an unprivileged process can still write on the file system that
// holds dir (statvfs: available blocks times fragment size); nullopt when the
// directory cannot be queried.
std::optional<std::uint64_t> AvailableBytes(const std::filesystem::path& dir);

}  // namespace engine
