/*
 * Turns the command line into LaunchOptions in one pass from left to right, then checks that the
 * headless options fit together. Bad input leaves through Refuse, which adds the usage text to the
 * reason. An option given twice keeps its last value.
 */
#include "main/LaunchOptions.h"

#include <charconv>
#include <stdexcept>

namespace ktplox {
namespace {

// Bigger than any screen, small enough for a frame in memory.
constexpr int MAX_SIDE = 8192;

[[noreturn]] void Refuse(const std::string& reason) {
    throw std::invalid_argument(reason + "\n" + LaunchOptions::USAGE);
}

// The text must be a number to its last character, so an empty side and "540px" are refused; whole
// serves the message alone.
int Side(std::string_view text, const std::string& whole) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > MAX_SIDE) {
        Refuse("bad size \"" + whole + "\": want WxH, each side 1 to " + std::to_string(MAX_SIDE));
    }
    return value;
}

void ParseSize(const std::string& text, LaunchOptions& options) {
    // Splits at the first x: "540x960" gives 540 and 960, while "1x2x3" fails on its second side
    // "2x3".
    auto cross = text.find('x');
    if (cross == std::string::npos) {
        Refuse("bad size \"" + text + "\": want WxH");
    }
    std::string_view view = text;
    options.width = Side(view.substr(0, cross), text);
    options.height = Side(view.substr(cross + 1), text);
}

}  // namespace

LaunchOptions LaunchOptions::Parse(const std::vector<std::string>& arguments) {
    LaunchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                Refuse(name + " needs a value");
            }
            // Moves the loop's index on, so the value is not read as an option next.
            return arguments[++i];
        };
        if (name == "--size") {
            ParseSize(value(), options);
        } else if (name == "--headless") {
            options.headless = true;
        } else if (name == "--script") {
            options.script = value();
        } else if (name == "--shots") {
            options.shots = value();
        } else if (name == "--scene") {
            options.scene = value();
        } else {
            Refuse("unknown argument \"" + name + "\"");
        }
    }
    // Checked after the loop, so the options may come in any order.
    if (options.headless && (options.script.empty() || options.shots.empty())) {
        Refuse("--headless needs --script and --shots");
    }
    if (!options.headless && (!options.script.empty() || !options.shots.empty())) {
        Refuse("--script and --shots belong to --headless");
    }
    return options;
}

}  // namespace ktplox
