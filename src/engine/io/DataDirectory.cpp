#include "engine/io/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

fs::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    throw IOException("no home directory for the data directory; set the setting \"data_dir\"");
}

fs::path PlatformDefault() {
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && fs::path(dataHome).is_absolute()) {
        return fs::path(dataHome) / "ktplox";
    }
    return HomeDirectory() / ".local" / "share" / "ktplox";
}

}  // namespace

std::filesystem::path DataDirectory::Path() {
    std::string configured = Settings::GetString("data_dir");
    fs::path dir = configured.empty() ? PlatformDefault() : fs::absolute(configured);
    Files::CreateDirectories(dir);
    return dir;
}

}  // namespace engine
