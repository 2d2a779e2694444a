#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Character counts as the platform the app was written for counted them: in
// UTF-16 code units. Invalid UTF-8 is read one byte at a time, each byte
// standing for one U+FFFD (which the cutting functions write in its place).

std::size_t Utf16Length(std::string_view text);

// The bytes of the character that starts at byte at (at below the size): a
// whole UTF-8 sequence, or the one byte when none starts there.
std::string_view CharacterAt(std::string_view text, std::size_t at);

// The text from code unit start, at most length units long. A surrogate pair
// that the start or the end would split is left out whole.
std::string Utf16Substring(std::string_view text, std::size_t start, std::size_t length);

// The first at most maxUnits code units, without splitting a pair.
std::string Utf16Cut(std::string_view text, std::size_t maxUnits);

// The text with every control character (C0, DEL and C1) written out as an
// escape: "\n", "\r", "\t", else "\u" and four hex digits ("\u001b"), so
// text from outside cannot start a line of its own or steer a terminal.
// Everything else, backslashes included, stays as it is.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace engine
