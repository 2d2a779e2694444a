/*
 * Parses a line-based script into commands up front and plays them against the app, driving it
 * frame by frame through the loop. Commands push input or look at nodes, and Frame gives the app
 * its turn to react. A std::runtime_error carries a failure's reason: the constructor keeps one as
 * the parse failure, and Run turns one into a ScriptFailure with the command's line. Errors the
 * app logs are gathered under a mutex, as they may come from other threads, and are looked at
 * after the first frame and after each command that held.
 */
#include "main/HeadlessScript.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/io/Files.h"
#include "engine/io/PathSafety.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ktplox {
namespace {

// What each verb takes: numbers, then a node path, then the rest of the line.
struct Shape {
    int numbers = 0;
    bool path = false;
    bool text = false;
};

// The shape decides how Parse reads a line. A new verb needs an entry here and a branch in
// Execute, which passes over a verb it has no branch for.
const std::map<std::string, Shape, std::less<>>& Verbs() {
    static const std::map<std::string, Shape, std::less<>> verbs = {
        {"tap", {2, false, false}},
        {"tap-node", {0, true, false}},
        {"drag", {5, false, false}},
        {"drag-node", {3, true, false}},
        {"type", {0, false, true}},
        {"back", {0, false, false}},
        {"wait", {1, false, false}},
        {"wait-until-node", {1, true, false}},
        {"expect-text", {0, true, true}},
        {"expect-node", {0, true, false}},
        {"shot", {0, false, true}},
        {"allow-errors", {0, false, false}},
    };
    return verbs;
}

// Real time a frame may wait for replies of other threads while a script
// waits for a node, so network answers can arrive without the clock racing
// (a sanitised build on a busy machine answers slowly). The wait ends as soon
// as work arrives.
constexpr auto REPLY_WAIT = std::chrono::milliseconds(30);

std::string NextWord(std::istringstream& in) {
    std::string word;
    in >> word;
    return word;
}

// The whole word must be the number: "12px" is refused because from_chars stops at the p, and
// "inf" parses but fails the isfinite test.
double Number(const std::string& word) {
    double value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
        throw std::runtime_error("\"" + word + "\" is not a number");
    }
    return value;
}

// Blanks before the text are dropped, those inside or after it are kept. At the end of the line
// the result is empty, which Parse uses to tell a missing text.
std::string RestOfLine(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    return rest;
}

// Rounds to the nearest frame: 1 s gives 30 frames, 0.1 s gives 3 and 0.01 s gives 0.
int FramesFor(double seconds) { return static_cast<int>(std::lround(seconds / HeadlessScript::FRAME_SECONDS)); }

// The first loaded scene that has the path wins. The node may be inactive, so FindActive and
// WaitUntilNode test that themselves.
engine::Node* Find(const std::string& path) {
    for (engine::Scene* scene : engine::SceneManager::LoadedScenes()) {
        if (engine::Node* node = scene ? scene->Find(path) : nullptr) {
            return node;
        }
    }
    return nullptr;
}

// Pointer 0 with the left button throughout, so a press, its moves and its release belong to one
// pointer.
void Feed(engine::PointerInput::Kind kind, glm::vec2 position) {
    engine::Input::PushPointer({kind, 0, position, engine::PointerButton::Left});
}

}  // namespace

HeadlessScript::HeadlessScript(const std::string& text, std::filesystem::path shotsDir)
    : _shotsDir(std::move(shotsDir)) {
    std::istringstream lines(text);
    std::string line;
    // Skipped lines count too, so a reported number matches the line in the script file.
    for (int number = 1; std::getline(lines, line); ++number) {
        auto start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        try {
            _commands.push_back(Parse(number, line));
        } catch (const std::runtime_error& error) {
            // Parsing stops at the first bad line, and Run returns this failure before it steps a
            // frame.
            _parseFailure = ScriptFailure{number, error.what()};
            return;
        }
        // Gathered while parsing, so the verb holds for the whole run wherever it stands, even for
        // errors logged while the app starts. That is why Execute has no branch for it.
        _allowErrors = _allowErrors || _commands.back().verb == "allow-errors";
    }
}

// Reads verb, path, numbers and text in that order: "drag-node Root/Knob 0.2 0.8 1" gives the path
// "Root/Knob" and the numbers 0.2, 0.8 and 1. The path is read as one word, so it cannot hold a
// blank.
HeadlessScript::Command HeadlessScript::Parse(int line, const std::string& text) {
    std::istringstream in(text);
    Command command;
    command.line = line;
    command.verb = NextWord(in);
    auto verb = Verbs().find(command.verb);
    if (verb == Verbs().end()) {
        throw std::runtime_error("unknown command \"" + command.verb + "\"");
    }
    const Shape& shape = verb->second;
    if (shape.path) {
        command.path = NextWord(in);
        if (command.path.empty()) {
            throw std::runtime_error(command.verb + " needs a node path");
        }
    }
    for (int i = 0; i < shape.numbers; ++i) {
        std::string word = NextWord(in);
        if (word.empty()) {
            throw std::runtime_error(command.verb + " needs " + std::to_string(shape.numbers) + " numbers");
        }
        command.numbers.push_back(Number(word));
    }
    if (shape.text) {
        command.text = RestOfLine(in);
        // An empty text is allowed for expect-text, where it states that the node shows nothing.
        if (command.text.empty() && command.verb != "expect-text") {
            throw std::runtime_error(command.verb + " needs a text");
        }
    } else if (!RestOfLine(in).empty()) {
        throw std::runtime_error("too much on the line for " + command.verb);
    }
    return command;
}

void HeadlessScript::ReportError(const std::string& text) {
    std::lock_guard lock(_errorsMutex);
    _errors.push_back(text);
}

std::optional<std::string> HeadlessScript::TakeError() {
    std::lock_guard lock(_errorsMutex);
    if (_allowErrors || _errors.empty()) {
        return std::nullopt;
    }
    // The earliest error becomes the reason; those logged after it are dropped with the same call.
    std::string first = _errors.front();
    _errors.clear();
    return first;
}

std::optional<ScriptFailure> HeadlessScript::Run(engine::testing::Loop& loop) {
    if (_parseFailure) {
        return _parseFailure;
    }
    _loop = &loop;
    // The handler captures this object, so it is removed again before Run returns.
    auto subscription = engine::Log::MessageReceived().Add(
        [this](engine::LogKind kind, const std::string& message, const std::string&) {
            if (kind == engine::LogKind::Error || kind == engine::LogKind::Exception ||
                kind == engine::LogKind::Assert) {
                ReportError(message);
            }
        });
    std::optional<ScriptFailure> failure;
    Frame();  // the app starts
    if (auto error = TakeError()) {
        failure = ScriptFailure{0, "the app logged an error while starting: " + *error};
    }
    for (const auto& command : _commands) {
        if (failure) {
            break;
        }
        try {
            // Asked before a command rather than after it, so a script whose last command makes
            // the app quit still holds.
            if (engine::Application::IsQuitRequested()) {
                throw std::runtime_error("the app has quit");
            }
            Execute(command);
            if (auto error = TakeError()) {
                throw std::runtime_error("the app logged an error: " + *error);
            }
        } catch (const std::runtime_error& error) {
            failure = ScriptFailure{command.line, error.what()};
        }
    }
    engine::Log::MessageReceived().Remove(subscription);
    _loop = nullptr;
    return failure;
}

// Parse has already matched the count of numbers to the verb, so the indexes up to n[4] exist
// here.
void HeadlessScript::Execute(const Command& command) {
    const auto& n = command.numbers;
    const std::string& verb = command.verb;
    if (verb == "tap") {
        Tap(ScriptToScreen(n[0], n[1]));
    } else if (verb == "tap-node") {
        Tap(NodePoint(command.path, 0.5));
    } else if (verb == "drag") {
        Drag(ScriptToScreen(n[0], n[1]), ScriptToScreen(n[2], n[3]), n[4]);
    } else if (verb == "drag-node") {
        Drag(NodePoint(command.path, n[0]), NodePoint(command.path, n[1]), n[2]);
    } else if (verb == "type") {
        Type(command.text);
    } else if (verb == "back") {
        Back();
    } else if (verb == "wait") {
        Wait(n[0]);
    } else if (verb == "wait-until-node") {
        WaitUntilNode(command.path, n[0]);
    } else if (verb == "expect-text") {
        ExpectText(command.path, command.text);
    } else if (verb == "expect-node") {
        // The throw inside FindActive is the whole check; the node itself is not needed.
        FindActive(command.path);
    } else if (verb == "shot") {
        Shot(command.text);
    }
}

// Needs the loop that Run sets, so nothing may step frames outside Run.
void HeadlessScript::Frame() { _loop->Step(1, FRAME_SECONDS); }

// Scripts count y from the top, the engine from the bottom: on a screen 960 high, y 100 becomes
// 860.
glm::vec2 HeadlessScript::ScriptToScreen(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(engine::Screen::Height() - y)};
}

// For a rect at x 100 with width 200, a share of 0.25 gives x 150. A node without a rect ignores
// the share, so both ends of a drag-node on it fall on the same point.
glm::vec2 HeadlessScript::NodePoint(const std::string& path, double across) {
    engine::Node* node = FindActive(path);
    if (const auto* rect = engine::ui::RectTransform::Find(node)) {
        engine::Rect area = rect->ScreenRect();
        return {area.x + area.width * static_cast<float>(across), area.y + area.height / 2};
    }
    const engine::scene3d::Camera* camera = engine::scene3d::Camera::main();
    if (!camera) {
        throw std::runtime_error(path + " has no screen rect and no main camera shows it");
    }
    const glm::vec3 point = camera->WorldToScreenPoint(node->transform().position());
    // A point behind the camera still projects to some x and y, so the depth has to be tested
    // before they are used.
    if (point.z <= 0) {
        throw std::runtime_error(path + " is behind the main camera");
    }
    return {point.x, point.y};
}

// Press and release go into separate frames, so the app sees the pointer held for one frame.
void HeadlessScript::Tap(glm::vec2 position) {
    Feed(engine::PointerInput::Kind::Down, position);
    Frame();
    Feed(engine::PointerInput::Kind::Up, position);
    Frame();
}

void HeadlessScript::Drag(glm::vec2 from, glm::vec2 to, double seconds) {
    // At least one move, so a drag of 0 s still reaches its target before the release.
    const int frames = std::max(1, FramesFor(seconds));
    Feed(engine::PointerInput::Kind::Down, from);
    Frame();
    for (int i = 1; i <= frames; ++i) {
        // With 3 frames the pointer stands at 1/3, 2/3 and then the full way, so the release adds
        // no jump.
        Feed(engine::PointerInput::Kind::Move, from + (to - from) * (static_cast<float>(i) / frames));
        Frame();
    }
    Feed(engine::PointerInput::Kind::Up, to);
    Frame();
}

void HeadlessScript::Type(const std::string& text) {
    auto* events = engine::ui::EventSystem::Current();
    engine::Node* selected = events ? events->currentSelectedGameObject() : nullptr;
    auto* field = selected ? selected->GetComponent<engine::ui::InputField>() : nullptr;
    // Checked before the text is pushed, so the script fails at this line and not at some later
    // expectation.
    if (!field || !field->isFocused()) {
        throw std::runtime_error("no input field has the focus");
    }
    engine::Input::PushText(text);
    Frame();
}

void HeadlessScript::Back() {
    engine::Input::PressKey(engine::KeyCode::Escape);
    Frame();
    engine::Input::ReleaseKey(engine::KeyCode::Escape);
    Frame();
}

void HeadlessScript::Wait(double seconds) {
    for (int i = FramesFor(seconds); i > 0; --i) {
        Frame();
    }
}

// Looks once more than it steps: 1 s means 31 looks with 30 frames between them, and 0 s means a
// single look without a frame.
void HeadlessScript::WaitUntilNode(const std::string& path, double seconds) {
    for (int i = FramesFor(seconds); i >= 0; --i) {
        engine::Node* node = Find(path);
        if (node && node->activeInHierarchy()) {
            return;
        }
        if (i > 0) {
            // Real time is spent before the step, so work that arrives during the wait is there
            // when the frame runs.
            engine::MainThread::WaitForWork(REPLY_WAIT);
            Frame();
        }
    }
    std::ostringstream reason;
    reason << path << " did not show within " << seconds << " s";
    throw std::runtime_error(reason.str());
}

engine::Node* HeadlessScript::FindActive(const std::string& path) {
    engine::Node* node = Find(path);
    if (!node) {
        throw std::runtime_error(path + " is not there");
    }
    if (!node->activeInHierarchy()) {
        throw std::runtime_error(path + " is inactive");
    }
    return node;
}

void HeadlessScript::ExpectText(const std::string& path, const std::string& expected) {
    engine::Node* node = FindActive(path);
    std::string shown;
    if (const auto* text = node->GetComponent<engine::ui::Text>()) {
        shown = text->text();
    } else if (const auto* field = node->GetComponent<engine::ui::InputField>()) {
        shown = field->text();
    } else {
        throw std::runtime_error(path + " shows no text");
    }
    // The comparison is exact, so case and blanks at the end of the script line count.
    if (shown != expected) {
        throw std::runtime_error(path + " shows \"" + shown + "\", not \"" + expected + "\"");
    }
}

void HeadlessScript::Shot(const std::string& name) {
    // The name must be a single path component, which keeps the picture inside the shots
    // directory.
    if (!engine::IsSafePathComponent(name)) {
        throw std::runtime_error("\"" + name + "\" is not a plain file name");
    }
    engine::Files::CreateDirectories(_shotsDir);
    const auto path = _shotsDir / (name + ".png");
    // Shared: a capture nobody serves must not outlive what it reports to.
    auto written = std::make_shared<std::optional<bool>>();
    engine::render::ScreenCapture::CaptureScreenshot(path.string(), [written](bool ok) { *written = ok; });
    // The capture reports through the callback while this frame runs, so the result is read after
    // it.
    Frame();
    // An empty optional differs from true as well, so a capture that never reported fails just
    // like one that reported false.
    if (*written != true) {
        throw std::runtime_error("could not write " + path.string());
    }
}

}  // namespace ktplox
