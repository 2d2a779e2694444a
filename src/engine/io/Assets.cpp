/*
 * Finds and reads assets by relative name. Path checks the name and picks between the assets
 * directory and the generated one; the other methods pass its result to Files, so they refuse the
 * same names by throwing.
 */
#include "engine/io/Assets.h"

#include <stdexcept>

#include "engine/io/Files.h"
#include "engine/io/PathSafety.h"
#include "engine/io/Settings.h"

#ifndef KTPLOX_GENERATED_ASSETS_DIR
#define KTPLOX_GENERATED_ASSETS_DIR ""
#endif

namespace engine {

std::filesystem::path Assets::Path(std::string_view name) {
    if (!IsSafeRelativePath(name)) {
        throw std::invalid_argument("asset name refused: \"" + std::string(name) + "\"");
    }
    std::filesystem::path source = Settings::AssetsDir() / name;
    const std::filesystem::path generatedDir(KTPLOX_GENERATED_ASSETS_DIR);
    if (Files::Exists(source) || generatedDir.empty()) {
        return source;
    }
    std::filesystem::path generated = generatedDir / name;
    // When neither file exists the source path is returned, so a result does not prove that the
    // asset is there.
    return Files::Exists(generated) ? generated : source;
}

bool Assets::Exists(std::string_view name) { return Files::Exists(Path(name)); }

std::optional<std::vector<std::uint8_t>> Assets::ReadBytes(std::string_view name) {
    return Files::ReadBytes(Path(name));
}

std::optional<std::string> Assets::ReadText(std::string_view name) { return Files::ReadText(Path(name)); }

}  // namespace engine
