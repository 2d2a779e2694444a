/*
 * Creates a uniquely named directory, points the engine's "data_dir" at it and undoes both on
 * destruction.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/io/Settings.h"

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ktplox-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    _path = pattern;
    engine::Settings::Set("data_dir", _path.string());
}

TempDir::~TempDir() {
    engine::Settings::Unset("data_dir");
    // Keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}
