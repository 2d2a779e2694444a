/*
 * Settles where the app keeps its data and gets that directory ready before handing out its path.
 * Path() reads the setting afresh on each call and creates the directory when needed, while
 * tightening its mode and clearing leftovers happen once per directory in a process. A lock and a
 * set of prepared paths, shared by all threads, guard that one-time work.
 */
#include "engine/io/DataDirectory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

fs::path HomeDirectory() {
    // An empty HOME counts as unset, so the lookup moves on to the user database.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, so found must be checked as well.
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

// It holds phone numbers, ids and tokens: on a shared machine nobody else
// may list or read it.
constexpr fs::perms PRIVATE_DIRECTORY = fs::perms::owner_all;

void CreatePrivateDirectory(const fs::path& dir) {
    Files::CreateDirectories(dir.parent_path());
    // The mode is given at creation, so a new directory is never open to others, even briefly.
    // EEXIST is accepted because another thread or process may have created it first.
    if (::mkdir(dir.c_str(), static_cast<mode_t>(PRIVATE_DIRECTORY)) != 0 && errno != EEXIST) {
        const int error = errno;
        throw IOException("create directory fail for: \"" + dir.string() + "\": " + std::strerror(error));
    }
    // EEXIST is also what mkdir reports when a plain file has this name.
    if (!Files::IsDirectory(dir)) {
        throw IOException("create directory fail for: \"" + dir.string() + "\"");
    }
}

void MakePrivate(const fs::path& dir) {
    std::error_code error;
    fs::permissions(dir, PRIVATE_DIRECTORY, fs::perm_options::replace, error);
    if (error) {
        // Console only: a hook listener may log to a file in this very directory.
        Log::Console("the data directory could not be made private: " + error.message());
    }
}

// The first use of a directory in this process.
void PrepareOnce(const fs::path& dir) {
    static std::mutex mutex;
    static std::set<fs::path> prepared;
    std::lock_guard lock(mutex);
    // The lock stays held through the work, so a second thread waits here until the first has
    // finished.
    if (prepared.insert(dir).second) {
        MakePrivate(dir);
        AtomicFile::RemoveLeftovers(dir);
    }
}

}  // namespace

std::filesystem::path DataDirectory::Path() {
    // As with other settings, the environment can supply this one, here through KTPLOX_DATA_DIR.
    std::string configured = Settings::GetString("data_dir");
    fs::path dir = configured.empty() ? PlatformDefault() : fs::absolute(configured);
    CreatePrivateDirectory(dir);
    PrepareOnce(dir);
    return dir;
}

}  // namespace engine
