#pragma once

#include <string_view>

namespace engine {

// True for a text that can stand as one file or directory name under a
// directory the app owns: not empty, not "." or "..", no "/", "\\" or NUL.
// Every outside text that becomes part of a path goes through this first.
bool IsSafePathComponent(std::string_view text);

// True for a relative path of "/"-separated safe components, such as an
// asset name or a zip entry name ("a/b/" for a directory is accepted when
// allowTrailingSlash is set).
bool IsSafeRelativePath(std::string_view text, bool allowTrailingSlash = false);

}  // namespace engine
