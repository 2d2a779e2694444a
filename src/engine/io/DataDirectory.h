#pragma once

#include <filesystem>

namespace engine {

// The app's private persistent data directory: the setting "data_dir", or,
// when that is empty, $XDG_DATA_HOME/ktplox (~/.local/share/ktplox when
// XDG_DATA_HOME is unset or not absolute). Safe from any thread.
class DataDirectory {
public:
    // Absolute; created (with its parents) when missing. Throws IOException
    // when it cannot be created.
    static std::filesystem::path Path();
};

}  // namespace engine
