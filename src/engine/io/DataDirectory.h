#pragma once

#include <filesystem>

namespace engine {

// The app's private persistent data directory: the setting "data_dir", or,
// when that is empty, $XDG_DATA_HOME/ktplox (~/.local/share/ktplox when
// XDG_DATA_HOME is unset or not absolute). Safe from any thread.
class DataDirectory {
public:
    // Absolute; created (with its parents) when missing, readable by the
    // user alone (0700). On the first use of a directory in the process, an
    // existing one is made 0700 too and the temporary files that crashed
    // writers left in it are removed (AtomicFile::RemoveLeftovers), before
    // anything of this process can write there. Throws IOException when it
    // cannot be created.
    static std::filesystem::path Path();
};

}  // namespace engine
