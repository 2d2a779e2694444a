#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {
class Node;
namespace testing {
class Loop;
}
}  // namespace engine

namespace ktplox {

// Why a headless run failed, at which line of its script (0: before the
// first line, while the app started).
struct ScriptFailure {
    int line = 0;
    std::string reason;
};

// A line-based script that walks the app as a child would, without a window,
// on the manual clock in frames of 1/30 s:
//   tap X Y                     press and release at screen pixel (X, Y), origin top left as in the shots
//   tap-node PATH               the same at the centre of the node's screen rect, or for a
//                               3-D node where the main camera shows its position
//   drag X1 Y1 X2 Y2 SECONDS    press at 1, move to 2 over SECONDS, release
//   drag-node PATH A1 A2 SECONDS  the same across the node's screen rect at its middle
//                               height, from the share A1 of its width to A2 (0 to 1)
//   type TEXT                   the rest of the line into the focused input field
//   back                        the back key (Escape)
//   wait SECONDS                application time
//   wait-until-node PATH SECONDS
//   expect-text PATH TEXT       the node's text (a Text, else an InputField) is exactly TEXT
//   expect-node PATH            the node is there and active
//   shot NAME                   the screen into SHOTS/NAME.png
//   allow-errors                errors the app logs no longer fail the run
// PATH is "Root/Child/..." in the loaded scenes. Blank lines and lines
// starting with '#' are skipped. An error the app logs fails the run at the
// line during which it was logged, unless the script allows errors.
class HeadlessScript {
public:
    static constexpr double FRAME_SECONDS = 1.0 / 30.0;

    HeadlessScript(const std::string& text, std::filesystem::path shotsDir);

    // Runs the script on the application of the loop; nothing when every
    // line held. A script with a line that does not parse runs no line.
    std::optional<ScriptFailure> Run(engine::testing::Loop& loop);

    // An error the app logged, from any thread.
    void ReportError(const std::string& text);

private:
    struct Command {
        int line = 0;
        std::string verb;
        std::vector<double> numbers;
        std::string path;
        std::string text;
    };

    // Throws std::runtime_error with the reason when the line is malformed.
    static Command Parse(int line, const std::string& text);
    // Throws std::runtime_error with the reason when the line does not hold.
    void Execute(const Command& command);

    void Frame();
    // On the node's screen rect, the share across of its width at its middle
    // height; a 3-D node's position through the main camera.
    static glm::vec2 NodePoint(const std::string& path, double across);
    void Tap(glm::vec2 position);
    void Drag(glm::vec2 from, glm::vec2 to, double seconds);
    void Type(const std::string& text);
    void Back();
    void Wait(double seconds);
    void WaitUntilNode(const std::string& path, double seconds);
    void ExpectText(const std::string& path, const std::string& expected);
    void Shot(const std::string& name);
    static engine::Node* FindActive(const std::string& path);
    static glm::vec2 ScriptToScreen(double x, double y);
    std::optional<std::string> TakeError();

    std::vector<Command> _commands;
    std::optional<ScriptFailure> _parseFailure;
    std::filesystem::path _shotsDir;
    bool _allowErrors = false;
    engine::testing::Loop* _loop = nullptr;

    std::mutex _errorsMutex;
    std::vector<std::string> _errors;
};

}  // namespace ktplox
