#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ktplox {

// The command line of ktplox:
//   ktplox [--size WxH] [--scene NAME]
//   ktplox --headless --script FILE --shots DIR [--size WxH] [--scene NAME]
struct LaunchOptions {
    static constexpr const char* USAGE =
        "usage: ktplox [--size WxH] [--scene NAME]\n"
        "       ktplox --headless --script FILE --shots DIR [--size WxH] [--scene NAME]";
    // A phone held upright, small enough for a desktop screen.
    static constexpr int DEFAULT_WIDTH = 540;
    static constexpr int DEFAULT_HEIGHT = 960;

    int width = DEFAULT_WIDTH;
    int height = DEFAULT_HEIGHT;
    bool headless = false;
    std::filesystem::path script;
    std::filesystem::path shots;
    // The first scene; empty for the start-up scene.
    std::string scene;

    // The arguments after the program name. Throws std::invalid_argument
    // with the reason and USAGE.
    static LaunchOptions Parse(const std::vector<std::string>& arguments);
};

}  // namespace ktplox
