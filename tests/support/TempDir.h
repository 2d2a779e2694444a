#pragma once

#include <filesystem>

// A fresh temporary directory for one test, removed with everything in it
// when the object goes. It also becomes the engine's data directory (the
// setting "data_dir") for as long as it lives. Kept in the global namespace
// like the other fixtures.
class TempDir {
public:
    TempDir();
    ~TempDir();

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    // A path inside the directory.
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return _path / relative; }

private:
    std::filesystem::path _path;
};
