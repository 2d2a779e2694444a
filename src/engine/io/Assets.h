#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Packaged assets, found by a relative name under the assets directory
// (Settings::AssetsDir), such as "farm/crops.json", or, when it is not there,
// among the assets the build made (such as the zipped resource pack). A
// name that could leave the directories (absolute, a ".." or "." component,
// an empty component, a backslash or NUL) is refused with
// std::invalid_argument.
class Assets {
public:
    static std::filesystem::path Path(std::string_view name);
    static bool Exists(std::string_view name);
    // nullopt when the asset is missing or cannot be read.
    static std::optional<std::vector<std::uint8_t>> ReadBytes(std::string_view name);
    static std::optional<std::string> ReadText(std::string_view name);
};

}  // namespace engine
