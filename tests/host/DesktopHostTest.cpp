/*
 * Tests how DesktopHost stands in for a phone: vendor answers, toasts, disk space, web pages,
 * album, ids and log lines. Answers to a receiver arrive as messages at the node of that name, so
 * those tests put a MessageRecorder on such a node and let the loop run before they look. Web
 * pages go to an opener that runs as a separate process; RecordingOpener scripts one, and
 * WaitForFile waits for the file it leaves behind. Tests that depend on environment variables or
 * settings put these in place before they ask the host.
 */
#include "host/DesktopHost.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace host {
namespace {

// A file without a readable text gives "", so a comparison with non-empty text also proves that
// the file exists.
std::string ReadFile(const std::filesystem::path& path) { return engine::Files::ReadText(path).value_or(""); }

// Replaces earlier content. The stream is a temporary that closes at the end of the statement, so
// the text is on disk before the caller goes on to run or copy the file.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Waits for a file that another process writes, pumping the main thread meanwhile.
bool WaitForFile(const std::filesystem::path& path) {
    // Real time, not the loop's clock, because the writer is another process. The deadline turns a
    // writer that fails into a failed test instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Looks at existence alone, so the writer has to make the file appear with its full content.
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        engine::MainThread::RunPending();
        std::this_thread::yield();
    }
    return true;
}

// An opener program that records how many arguments it got and the first one.
std::filesystem::path RecordingOpener(const TempDir& dir) {
    const auto script = dir / "opener.sh";
    const auto out = (dir / "opened").string();
    // The script writes to a ".tmp" name and renames it when done. Were it to write "opened"
    // directly, WaitForFile could return while the file is still empty. The first line holds the
    // argument count, the second the first argument.
    WriteFile(script, "#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > '" + out + ".tmp' && mv '" + out + ".tmp' '" +
                          out + "'\n");
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// Keeps what the host sends to its node.
class MessageRecorder : public engine::Component {
public:
    // Pairs of method and payload in order of arrival, across all handled methods.
    std::vector<std::pair<std::string, nlohmann::json>> received;

protected:
    void Awake() override {
        for (const char* method : {"OnEasyLoginTokenResult", "OnWXAuthCodeResult", "OnPluginSaveImageResult"}) {
            // The handler outlives the loop, so it takes its own copy of the method pointer. The
            // parse throws on text that is not JSON, which makes a malformed answer visible.
            RegisterMessageHandler(method, [this, method](const std::string& text) {
                received.emplace_back(method, nlohmann::json::parse(text));
            });
        }
        // Plain text, not JSON.
        RegisterMessageHandler("OnRegisterPushServiceSuccess", [this](const std::string& text) {
            received.emplace_back("OnRegisterPushServiceSuccess", text);
        });
    }
};

TEST(DesktopHostTest, VendorServicesAnswerTheReceiverAsAPhoneWithoutThem) {
    engine::testing::Loop loop;
    // The node's name is the address: the host calls below name "Splash" as their receiver.
    auto* recorder = engine::Node::Create("Splash")->AddComponent<MessageRecorder>();
    DesktopHost host;

    host.GetEasyLoginToken("Splash", "https://privacy", 5, true);
    // The direct result is empty; the answer proper comes later as the message OnWXAuthCodeResult.
    EXPECT_EQ(host.WxAuth("Splash"), "");
    host.InitPushService("Splash");
    // Fatal on failure, because the checks below index three entries. They also rely on messages
    // arriving in the order of the calls.
    ASSERT_TRUE(loop.RunUntil([&] { return recorder->received.size() == 3; }));

    const auto& [easyMethod, easy] = recorder->received[0];
    EXPECT_EQ(easyMethod, "OnEasyLoginTokenResult");
    EXPECT_TRUE(easy.at("code").is_number_integer());
    EXPECT_FALSE(easy.at("launch-success").get<bool>());
    EXPECT_EQ(easy.at("token-code"), "700001");
    EXPECT_EQ(easy.at("token"), "");
    EXPECT_EQ(recorder->received[1], (std::pair<std::string, nlohmann::json>{
                                         "OnWXAuthCodeResult", nlohmann::json{{"wx_auth_code", ""}}}));
    EXPECT_EQ(recorder->received[2], (std::pair<std::string, nlohmann::json>{"OnRegisterPushServiceSuccess",
                                                                             DesktopHost::DEVELOPMENT_PUSH_ID}));
}

// The second argument selects the duration: a toast of kind 0 is still there after 1.9 seconds and
// gone after 2.1, one of kind 1 is there after 3.4 and gone after 3.6.
TEST(DesktopHostTest, ToastsShowOneAtATimeForTheirDuration) {
    engine::testing::Loop loop;
    DesktopHost host;
    EXPECT_FALSE(host.Toasts().Visible());

    host.ShowToast("保存成功", 0);
    loop.AdvanceClock(1.9);
    EXPECT_EQ(host.Toasts().Visible(), "保存成功");
    loop.AdvanceClock(0.2);
    EXPECT_FALSE(host.Toasts().Visible());

    host.ShowToast("first", 1);
    loop.AdvanceClock(3.0);
    // Shown while "first" still has time left. "second" replaces it and gets a full duration of
    // its own: it is still visible 3.4 seconds later, which is 6.4 seconds after "first" appeared.
    host.ShowToast("second", 1);
    EXPECT_EQ(host.Toasts().Visible(), "second");
    loop.AdvanceClock(3.4);
    EXPECT_EQ(host.Toasts().Visible(), "second");
    loop.AdvanceClock(0.2);
    EXPECT_FALSE(host.Toasts().Visible());
}

TEST(DesktopHostTest, FreeSpaceOfAnExistingDirectoryIsPositiveAndUnknownOtherwise) {
    TempDir dir;
    DesktopHost host;
    EXPECT_GT(host.GetAvailableSizeForDir(dir.Path().string()), 0);
    // -1 means unknown, which keeps it apart from a full disk with 0 bytes free.
    EXPECT_EQ(host.GetAvailableSizeForDir((dir / "missing").string()), -1);
}

TEST(DesktopHostTest, NoOnScreenKeyboardEverCoversTheWindow) {
    engine::Screen::SetSize(1080, 2340);
    DesktopHost host;
    // With no keyboard to subtract, the visible height equals the full screen height set above.
    EXPECT_EQ(host.WindowVisibleDisplayFrameHeight(), 2340);
}

TEST(DesktopHostTest, WebViewOpensOnlyWebAddressesAndHandsThemOverAsOneArgument) {
    TempDir dir;
    DesktopHost host(UrlOpener(RecordingOpener(dir).string()));

    // Covers other schemes, an option-like word, empty text, and web addresses that contain a
    // space or a line break.
    for (const std::string refused : {"file:///etc/passwd", "javascript:alert(1)", "--help", "", "ftp://example.com",
                                      "https://example.com/a b", "http://example.com/\n--x"}) {
        EXPECT_THROW(host.OpenWebView("title", refused), HostError) << refused;
    }
    // The scheme is matched regardless of case. The "&", "$(id)" and ";" would be acted on if a
    // shell parsed the address, so finding them unchanged in the file shows that it was handed
    // over as plain text.
    const std::string accepted = "HTTPS://example.com/page?a=1&b=$(id);x";
    host.OpenWebView("title", accepted);

    ASSERT_TRUE(WaitForFile(dir / "opened"));
    EXPECT_EQ(ReadFile(dir / "opened"), "1\n" + accepted + "\n");
}

TEST(DesktopHostTest, OpenerThatCannotStartIsAHostError) {
    TempDir dir;
    DesktopHost host(UrlOpener((dir / "no-such-opener").string()));
    // The failure to start must surface from the call itself, not later.
    EXPECT_THROW(host.OpenWebView("title", "https://example.com"), HostError);
}

TEST(DesktopHostTest, AlbumSavesCopiesWithoutReplacingEarlierPicturesAndAnswersTheNamedReceiver) {
    engine::testing::Loop loop;
    auto* recorder = engine::Node::Create("Bench")->AddComponent<MessageRecorder>();
    TempDir dir;
    engine::testing::ScopedEnvironment environment;
    // Set before the first save, so that the pictures land in the temporary directory.
    environment.Set("XDG_PICTURES_DIR", (dir / "Pictures").string());
    WriteFile(dir / "report.png", "first");
    DesktopHost host;

    EXPECT_TRUE(host.SaveReportImage("Bench", (dir / "report.png").string()));
    WriteFile(dir / "report.png", "second");
    EXPECT_TRUE(host.SaveReportImage("Bench", (dir / "report.png").string()));
    // A missing source throws and sends no message, which is why just two answers are expected at
    // the end.
    EXPECT_THROW(host.SaveReportImage("Bench", (dir / "missing.png").string()), HostError);
    // The answers are messages, so frames have to pass before the recorder holds them.
    loop.Step(2);
    unsetenv("XDG_PICTURES_DIR");

    EXPECT_EQ(ReadFile(dir / "Pictures/ktplox/report.png"), "first");
    // The name was taken by the first save, so the copy gets a "-1" before its extension and the
    // earlier picture keeps its text.
    EXPECT_EQ(ReadFile(dir / "Pictures/ktplox/report-1.png"), "second");
    const std::pair<std::string, nlohmann::json> saved{"OnPluginSaveImageResult", {{"result", true}}};
    EXPECT_EQ(recorder->received, (std::vector{saved, saved}));
}

TEST(DesktopHostTest, AlbumFallsBackToPicturesInHome) {
    TempDir dir;
    engine::testing::ScopedEnvironment environment;
    environment.Unset("XDG_PICTURES_DIR");
    environment.Set("HOME", dir.Path().string());
    EXPECT_EQ(DesktopHost::AlbumDirectory(), dir / "Pictures/ktplox");
}

TEST(DesktopHostTest, ChannelComesFromTheSettings) {
    DesktopHost host;
    // Both the stored setting and its environment variable are removed, so that "1000" can come
    // from nowhere but the default.
    engine::Settings::Unset(DesktopHost::CHANNEL_SETTING);
    engine::testing::ScopedEnvironment environment;
    environment.Unset(engine::Settings::EnvironmentName(DesktopHost::CHANNEL_SETTING));
    EXPECT_EQ(host.GetChannelId(), "1000");
    engine::Settings::Set(DesktopHost::CHANNEL_SETTING, "1004");
    EXPECT_EQ(host.GetChannelId(), "1004");
}

TEST(DesktopHostTest, AndroidIdIsStableAndDoesNotShowTheMachineId) {
    DesktopHost host;
    const auto id = host.GetAndroidId();
    // An empty id stands for a machine without a machine id; there is nothing to compare then.
    if (id.empty()) {
        GTEST_SKIP() << "this machine has no /etc/machine-id";
    }
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(host.GetAndroidId(), id);
    // The id must not be a piece of the machine id, so cutting 16 characters out of that file
    // would fail here.
    EXPECT_EQ(ReadFile("/etc/machine-id").find(id), std::string::npos);
}

TEST(DesktopHostTest, AndroidLogLinesGoToTheConsoleOnly) {
    int hookEntries = 0;
    engine::Log::MessageReceived().Add([&](engine::LogKind, const std::string&, const std::string&) { ++hookEntries; });
    DesktopHost host;

    testing::internal::CaptureStderr();
    host.AndroidLog('e', "KT-PLOX", "request failed");
    // Runs pending main-thread work before the count is read, so an entry posted there would be
    // counted too.
    engine::MainThread::RunPending();

    EXPECT_EQ(testing::internal::GetCapturedStderr(), "KT-PLOX/e: request failed\n");
    EXPECT_EQ(hookEntries, 0);
}

TEST(DesktopHostTest, ErrorLinesReachTheObserver) {
    DesktopHost host;
    std::vector<std::string> errors;
    // The observer gets the bare message without tag or level, and of the three lines below just
    // the one of level 'e'.
    host.SetErrorObserver([&](const std::string& text) { errors.push_back(text); });

    // The capture keeps these lines out of the test's own output; its text is dropped.
    testing::internal::CaptureStderr();
    host.AndroidLog('i', "KT-PLOX", "started");
    host.AndroidLog('e', "KT-PLOX", "request failed");
    host.AndroidLog('v', "KT-PLOX", "detail");
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(errors, std::vector<std::string>{"request failed"});
}

}  // namespace
}  // namespace host
