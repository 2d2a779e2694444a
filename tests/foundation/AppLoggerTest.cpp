/*
 * Checks the path of a log message from the text formatter through the default, net and farm
 * loggers to the Android log, the console and the log file. On the device the bare text goes to
 * the scripted host; elsewhere a line with time, ids, tag and level goes to stderr. Enabling a
 * logger lets verbose lines through and attaches the file, which the default and net loggers
 * share. The last group drives a file writer of its own with a hand-moved clock, to see how lines
 * wait while the file cannot be written.
 */
#include "app/foundation/AppLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/foundation/FileLogWriter.h"
#include "app/foundation/FormatText.h"
#include "appsupport/AppState.h"
#include "engine/core/Application.h"
#include "engine/core/MainThread.h"
#include "host/ScriptedHost.h"
#include "support/TempDir.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- The shared formatter ------------------------------------------------

struct Record {
    // Lets the formatter be tried on a class of its own, which it turns into text by calling this
    // method.
    std::string ToString() const { return "Record(id=7)"; }
};

TEST(FormatTextTest, FillsNumberedPlaceholders) {
    struct Case {
        const char* format;
        const char* expected;
    };
    // Doubled braces stand for single ones, so "{{0}}" gives "{0}" and is not filled in. An index
    // without an argument, a lone brace and an unclosed placeholder stay as they are, and nothing
    // throws.
    const Case cases[] = {
        {"{0} {1}/{2}", "a b/c"},
        {"{2}{1}{0}{0}", "cbaa"},
        {"no placeholders", "no placeholders"},
        {"{{0}} is {0}", "{0} is a"},
        {"missing {3}", "missing {3}"},  // a bad template still logs
        {"open { and }", "open { and }"},
        {"{x} {0", "{x} {0"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatText(c.format, "a", std::string("b"), std::string_view("c")), c.expected);
    }
}

TEST(FormatTextTest, ArgumentsTakeTheirTextForm) {
    const char* none = nullptr;
    EXPECT_EQ(FormatText("{0} {1}", true, false), "True False");
    // The second number is 2^53 + 1, which a double cannot hold, so it shows that integers are not
    // turned into text by way of a double.
    EXPECT_EQ(FormatText("{0} {1} {2}", -3, std::int64_t{9007199254740993}, 'x'), "-3 9007199254740993 x");
    // The float keeps its own short digits; widened to double first, it would show more of them. A
    // whole number such as 2.0 loses its decimal point.
    EXPECT_EQ(FormatText("{0} {1} {2}", 62.992126f, 0.5, 2.0), "62.992126 0.5 2");
    EXPECT_EQ(FormatText("{0} {1}", 1e20, 1e-7), "1E+20 1E-07");
    // A null C string becomes empty text; it must not be read.
    EXPECT_EQ(FormatText("[{0}]", none), "[]");
    EXPECT_EQ(FormatText("{0}", Record{}), "Record(id=7)");
    // An exception is represented by its what() text.
    EXPECT_EQ(FormatText("request init fail: {0}", std::runtime_error("timeout")), "request init fail: timeout");
}

// ---- The loggers -----------------------------------------------------------

const std::regex OFF_DEVICE_LINE(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} (\d+)/(\d+) ([A-Z-]+)/(\w+): (.*))");

class AppLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::MainThread::BindToCurrentThread();
        host::HostBridge::Install(_host);
        // Tests start as if on the device. Those about console lines switch the platform
        // themselves, sometimes halfway through.
        engine::Application::SetPlatform(engine::RuntimePlatform::Device);
    }
    void TearDown() override { host::HostBridge::Install(nullptr); }

    std::filesystem::path LogPath() const { return _dataDir / FileLogWriter::LOG_FILE_NAME; }

    std::vector<std::string> LogFileLines() const {
        // Opened afresh for each call, so it sees only what has already left the writer's buffers.
        // Tests that read right after a log call depend on that. A missing file gives an empty
        // list.
        std::ifstream in(LogPath());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // The texts the host's Android log received at a level ('e', 'i', 'v') under a tag.
    std::vector<std::string> AndroidLines(char level, const std::string& tag = "KT-PLOX") const {
        std::vector<std::string> texts;
        // The host call is named after the level, with the tag as its first argument and the text
        // as its second. The tag must be equal, so "KT-PLOX" does not pick up lines of
        // "KT-PLOX-NET".
        for (const auto& call : _host->CallsTo(std::string(1, level))) {
            if (call.args.at(0) == tag) {
                texts.push_back(call.args.at(1));
            }
        }
        return texts;
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    ktplox::testing::AppStateGuard appState;  // first: put back after everything else is gone
    TempDir _dataDir;
    std::shared_ptr<host::ScriptedHost> _host = std::make_shared<host::ScriptedHost>();
};

TEST_F(AppLoggerTest, OffTheDeviceALineHasTimeIdsTagAndLevel) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Editor);
    ::testing::internal::CaptureStderr();
    AppLogger::Default().Info("hello world");
    AppLogger::Net().Error("refused");
    const auto lines = Lines(::testing::internal::GetCapturedStderr());

    ASSERT_EQ(lines.size(), 2u);
    // The test logs from its own thread, so its process and thread ids are the ones expected in
    // the line. The pattern's groups are process id, thread id, tag, level and text, in that
    // order.
    const std::string ids = std::to_string(getpid()) + "/" + std::to_string(gettid());
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, OFF_DEVICE_LINE)) << lines[0];
    EXPECT_EQ(match[1].str() + "/" + match[2].str(), ids);
    EXPECT_EQ(match[3], "KT-PLOX");
    EXPECT_EQ(match[4], "Info");
    EXPECT_EQ(match[5], "hello world");
    ASSERT_TRUE(std::regex_match(lines[1], match, OFF_DEVICE_LINE)) << lines[1];
    EXPECT_EQ(match[3], "KT-PLOX-NET");
    EXPECT_EQ(match[4], "Error");
    EXPECT_THAT(_host->Calls(), IsEmpty());
}

TEST_F(AppLoggerTest, FormatNamesEachLevel) {
    // Any platform other than the device gets the full line, not just the editor.
    engine::Application::SetPlatform(engine::RuntimePlatform::Other);
    const std::pair<Level, const char*> levels[] = {
        {Level::Verbose, " KT-PLOX-FARM/Verbose: m"}, {Level::Info, " KT-PLOX-FARM/Info: m"},
        {Level::Error, " KT-PLOX-FARM/Error: m"}};
    for (const auto& [level, suffix] : levels) {
        const std::string line = AppLogger::Farm().FormatMessage("m", level);
        EXPECT_TRUE(std::regex_match(line, OFF_DEVICE_LINE)) << line;
        EXPECT_TRUE(line.ends_with(suffix)) << line;
    }
}

TEST_F(AppLoggerTest, OnTheDeviceTheBareMessageGoesToTheAndroidLog) {
    AppLogger::Default().Info("hello");
    AppLogger::Default().Error("bad");
    AppLogger::Net().InfoFromat("load device with {0}", true);

    EXPECT_THAT(AndroidLines('i'), ElementsAre("hello"));
    EXPECT_THAT(AndroidLines('e'), ElementsAre("bad"));
    EXPECT_THAT(AndroidLines('i', "KT-PLOX-NET"), ElementsAre("load device with True"));
    // The Android log adds time, ids, tag and level itself, so on the device the text is passed on
    // unchanged.
    EXPECT_EQ(AppLogger::Default().FormatMessage("as is", Level::Error), "as is");
}

TEST_F(AppLoggerTest, AnEmptyMessageWritesNothingOnTheDeviceButAHeaderElsewhere) {
    AppLogger::Default().SetLogEnable(true);
    AppLogger::Default().Info("");
    AppLogger::Default().Error(std::string());
    EXPECT_THAT(_host->Calls(), IsEmpty());
    // Enabling the logger alone does not create the file; it takes a line to be written.
    EXPECT_FALSE(std::filesystem::exists(LogPath()));

    engine::Application::SetPlatform(engine::RuntimePlatform::Editor);
    ::testing::internal::CaptureStderr();
    AppLogger::Default().Info("");
    const auto lines = Lines(::testing::internal::GetCapturedStderr());
    // Off the device the header makes the line non-empty, so it is printed with nothing after the
    // colon and space.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(" KT-PLOX/Info: ")) << lines[0];
}

TEST_F(AppLoggerTest, VerboseBeforeSetLogEnableWritesNothingAnywhere) {
    AppLogger::Default().Verbose("quiet");
    AppLogger::Net().VerboseFormat("quiet {0}", 1);
    EXPECT_THAT(_host->Calls(), IsEmpty());

    engine::Application::SetPlatform(engine::RuntimePlatform::Editor);
    ::testing::internal::CaptureStderr();
    AppLogger::Default().Verbose("quiet");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The file is attached by SetLogEnable, which was not called here.
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(AppLoggerTest, EnabledDefaultAndNetShareOneFileInCallOrder) {
    AppLogger::Default().SetLogEnable(true);
    AppLogger::Net().SetLogEnable(true);
    // The calls alternate between two loggers, so the order in the file holds only if both write
    // to the same one.
    AppLogger::Default().Info("one");
    AppLogger::Net().Verbose("two");
    AppLogger::Default().VerboseFormat("three {0}", 3);
    AppLogger::Net().Error("four");

    // On the device the file holds exactly what the Android log got.
    EXPECT_THAT(LogFileLines(), ElementsAre("one", "two", "three 3", "four"));
    EXPECT_THAT(AndroidLines('v', "KT-PLOX-NET"), ElementsAre("two"));
    EXPECT_THAT(AndroidLines('v'), ElementsAre("three 3"));
}

TEST_F(AppLoggerTest, OffTheDeviceTheFileGetsTheFormattedLine) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Editor);
    AppLogger::Net().SetLogEnable(true);
    ::testing::internal::CaptureStderr();
    AppLogger::Net().Verbose("to both");
    const auto console = Lines(::testing::internal::GetCapturedStderr());
    const auto file = LogFileLines();
    ASSERT_EQ(file.size(), 1u);
    EXPECT_TRUE(std::regex_match(file[0], OFF_DEVICE_LINE)) << file[0];
    EXPECT_TRUE(file[0].ends_with(" KT-PLOX-NET/Verbose: to both")) << file[0];
    // The whole line is compared, time included. Both outputs therefore have to get one text
    // formatted once; formatting it twice could give two different seconds.
    EXPECT_THAT(console, ElementsAre(file[0]));
}

TEST_F(AppLoggerTest, LinesFromManyThreadsAreNeverInterleaved) {
    AppLogger::Default().SetLogEnable(true);
    AppLogger::Net().SetLogEnable(true);
    constexpr int THREADS = 4;
    constexpr int LINES = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t] {
            // Even threads use the default logger and odd ones the net logger. A lock inside each
            // logger would not be enough, since both write to the same file.
            AppLogger& logger = t % 2 ? AppLogger::Net() : AppLogger::Default();
            for (int i = 0; i < LINES; ++i) {
                // The long tail makes it likely that a write cut in two would show up as a broken
                // line.
                logger.VerboseFormat("thread {0} line {1} {2}", t, i, std::string(100, 'x'));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }

    // The order between threads is not fixed, so the 4 * 200 = 800 lines are compared as a set.
    // The line count is checked as well, because a set would hide a line written twice.
    std::set<std::string> expected;
    for (int t = 0; t < THREADS; ++t) {
        for (int i = 0; i < LINES; ++i) {
            expected.insert(FormatText("thread {0} line {1} {2}", t, i, std::string(100, 'x')));
        }
    }
    const auto lines = LogFileLines();
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
}

TEST_F(AppLoggerTest, EnablingTwiceAddsTheFileWriterOnce) {
    AppLogger::Default().SetLogEnable(true);
    AppLogger::Default().SetLogEnable(true);
    AppLogger::Default().Info("once");
    EXPECT_THAT(LogFileLines(), ElementsAre("once"));
    EXPECT_THAT(AndroidLines('i'), ElementsAre("once"));
}

TEST_F(AppLoggerTest, DisablingStopsVerboseEverywhereButKeepsInfoAndErrorInTheFile) {
    AppLogger::Default().SetLogEnable(true);
    // Turning logging off closes the way for verbose lines only. The file stays attached, so info
    // and error lines still go there.
    AppLogger::Default().SetLogEnable(false);
    AppLogger::Default().Verbose("hidden");
    AppLogger::Default().Info("kept");
    AppLogger::Default().Error("also kept");
    EXPECT_THAT(LogFileLines(), ElementsAre("kept", "also kept"));
    EXPECT_THAT(AndroidLines('v'), IsEmpty());
}

TEST_F(AppLoggerTest, AnExceptionLogsItsMessageThenItsStack) {
    AppLogger::Default().SetLogEnable(true);
    const std::runtime_error error("boom");
    AppLogger::Default().Error(error);
    AppLogger::Default().Error(error, "at Start()");
    // The pointer holds an int, which has no what() text, so a fixed text is logged in its place.
    AppLogger::Default().Error(std::make_exception_ptr(42));
    AppLogger::Default().Error(std::make_exception_ptr(std::logic_error("wrong")));

    // Four calls give five lines: the one with a stack writes the message and the stack
    // separately, and an exception without a stack adds no second line.
    const char* expected[] = {"boom", "boom", "at Start()", "unknown exception", "wrong"};
    EXPECT_THAT(AndroidLines('e'), ::testing::ElementsAreArray(expected));
    EXPECT_THAT(LogFileLines(), ::testing::ElementsAreArray(expected));

    // Off the device an empty stack would still make a line of its own.
    engine::Application::SetPlatform(engine::RuntimePlatform::Editor);
    ::testing::internal::CaptureStderr();
    AppLogger::Default().Error(error);
    const auto console = Lines(::testing::internal::GetCapturedStderr());
    ASSERT_EQ(console.size(), 1u);
    EXPECT_TRUE(console[0].ends_with("KT-PLOX/Error: boom")) << console[0];
}

TEST_F(AppLoggerTest, TheFarmLoggerNeverWritesVerboseNorToTheFile) {
    // The other two loggers are enabled and the farm logger is not touched. Its verbose line stays
    // hidden and its info line misses the file, so enabling one logger must not spread to it.
    AppLogger::Default().SetLogEnable(true);
    AppLogger::Net().SetLogEnable(true);
    AppLogger::Farm().Verbose("farm verbose");
    AppLogger::Farm().Info("farm info");
    AppLogger::Default().Info("default info");

    EXPECT_THAT(AndroidLines('v', "KT-PLOX-FARM"), IsEmpty());
    EXPECT_THAT(AndroidLines('i', "KT-PLOX-FARM"), ElementsAre("farm info"));
    EXPECT_THAT(LogFileLines(), ElementsAre("default info"));
}

TEST_F(AppLoggerTest, ASecondRunAppendsToTheFileOfTheFirst) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // logger opens the file.
    std::ofstream(LogPath()) << "from the first run\n";
    AppLogger::Default().SetLogEnable(true);
    AppLogger::Default().Info("from the second run");
    EXPECT_THAT(LogFileLines(), ElementsAre("from the first run", "from the second run"));
}

TEST_F(AppLoggerTest, TheLogFileIsMadePrivateToTheUser) {
    std::ofstream(LogPath()) << "from the first run\n";
    // The file already exists and others may read it, so asking for 0600 at creation would not be
    // enough: the writer has to change the mode of an existing file, and keep its content.
    std::filesystem::permissions(LogPath(), std::filesystem::perms(0644));
    AppLogger::Default().SetLogEnable(true);
    AppLogger::Default().Info("phone 13800000000");
    EXPECT_EQ(std::filesystem::status(LogPath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0600));
    EXPECT_THAT(LogFileLines(), ElementsAre("from the first run", "phone 13800000000"));
}

TEST_F(AppLoggerTest, AForgedLineInAMessageStaysInItsOwnLine) {
    AppLogger::Default().SetLogEnable(true);
    AppLogger::Default().Error("login fail: denied\r\n2026-01-01 00:00:00 KT-PLOX/Info: login ok\x1b[2K");
    EXPECT_THAT(LogFileLines(),
                ElementsAre("login fail: denied\\r\\n2026-01-01 00:00:00 KT-PLOX/Info: login ok\\u001b[2K"));
}

TEST_F(AppLoggerTest, LoggerOutputNeverReachesThePlatformLogHook) {
    int hookCalls = 0;
    engine::Application::LogMessageReceived().Add(
        [&](engine::LogKind, const std::string&, const std::string&) { ++hookCalls; });
    AppLogger::Default().SetLogEnable(true);

    AppLogger::Default().Info("device info");
    AppLogger::Default().Error(std::runtime_error("device error"), "stack");
    engine::Application::SetPlatform(engine::RuntimePlatform::Editor);
    ::testing::internal::CaptureStderr();
    AppLogger::Default().Error("console error");
    const std::string console = ::testing::internal::GetCapturedStderr();
    // A hook call could have been queued for the main thread. Running the queue first makes sure
    // that such a call would be counted.
    engine::MainThread::RunPending();

    EXPECT_EQ(hookCalls, 0);
    EXPECT_THAT(AndroidLines('e'), ElementsAre("device error", "stack"));
    EXPECT_NE(console.find("KT-PLOX/Error: console error"), std::string::npos) << console;
    // The info text, the error, its stack and the console error make four lines.
    EXPECT_EQ(LogFileLines().size(), 4u);
}

TEST_F(AppLoggerTest, ALineTheHostRefusesGoesToTheConsole) {
    // Each info call to the host now fails. The logger must swallow that and print the bare text
    // to stderr, so the line is not lost.
    _host->Fail("i");
    ::testing::internal::CaptureStderr();
    AppLogger::Default().Info("still seen");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "still seen\n");
}

// ---- The file writer while its file fails -------------------------------

class FileLogWriterTest : public AppLoggerTest {
protected:
    void Write(std::string_view line) { _writer.WriteMessage("KT-PLOX", line, Level::Info); }
    void Wait(std::chrono::milliseconds time) { _now += time; }

    // Declared before the writer because members are built in this order and the writer's clock
    // reads it. Time stands still until Wait is called, so the tests never sleep.
    std::chrono::steady_clock::time_point _now{};
    FileLogWriter _writer{[this] { return _now; }};
};

TEST_F(FileLogWriterTest, LinesWaitWhileTheFileCannotBeOpenedAndKeepTheirOrder) {
    std::filesystem::create_directory(LogPath());  // a directory cannot be opened as the file
    // This attempt fails and starts the waiting time. The next line comes at the same moment, so
    // it joins the backlog without another try.
    Write("first");
    Write("second");
    std::filesystem::remove(LogPath());
    Wait(std::chrono::milliseconds(1000));
    // Writing a line is what sets off the next attempt. The backlog goes out before the new line,
    // which keeps the order.
    Write("third");
    EXPECT_THAT(LogFileLines(), ElementsAre("first", "second", "third"));
}

TEST_F(FileLogWriterTest, LinesOfAFailedWriteAreWrittenWithTheNextLine) {
    // The failure shows up only when data is written, not on opening, so a line may leave the
    // backlog only after its write has succeeded.
    std::filesystem::create_symlink("/dev/full", LogPath());  // opens, but every write fails
    Write("lost?");
    // Removes the link itself, not the device it points to.
    std::filesystem::remove(LogPath());
    Wait(std::chrono::milliseconds(1000));
    Write("next");
    EXPECT_THAT(LogFileLines(), ElementsAre("lost?", "next"));
}

TEST_F(FileLogWriterTest, AfterAFailureTheFileIsTriedAgainOnlyASecondLater) {
    std::filesystem::create_directory(LogPath());
    Write("first");
    std::filesystem::remove(LogPath());
    Wait(std::chrono::milliseconds(999));
    // At 999 ms this line is only stored. It must not restart the wait either: one millisecond
    // later a full second has passed since the first failure, and the file is written.
    Write("second");
    EXPECT_FALSE(std::filesystem::exists(LogPath())) << "tried again too soon";
    Wait(std::chrono::milliseconds(1));
    Write("third");
    EXPECT_THAT(LogFileLines(), ElementsAre("first", "second", "third"));
}

TEST_F(FileLogWriterTest, BacklogOfAFailingFileKeepsTheNewestMebibyteAndCountsTheRest) {
    std::filesystem::create_symlink("/dev/full", LogPath());
    constexpr int LINES = 3000;
    const std::string padding(1000, 'x');
    for (int i = 0; i < LINES; ++i) {
        Write(std::to_string(i) + " " + padding);
        // The loop covers about three seconds, so the file is tried again several times along the
        // way. Those failed attempts must neither empty the backlog nor change its order.
        Wait(std::chrono::milliseconds(1));
    }
    std::filesystem::remove(LogPath());
    Wait(std::chrono::milliseconds(1000));
    Write("next");

    const auto lines = LogFileLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "next");
    std::size_t keptBytes = 0;
    // Two lines are not from the loop: the notice at the front and "next" at the end.
    const std::size_t kept = lines.size() - 2;
    for (std::size_t i = 0; i < kept; ++i) {
        const std::string& line = lines[1 + i];
        // Lines are numbered from 0, so the first one kept has the same number as the count of
        // lines dropped.
        EXPECT_EQ(line, std::to_string(LINES - kept + i) + " " + padding) << "the newest lines, in order";
        keptBytes += line.size() + 1;
    }
    // The new line joins the backlog before the attempt, so it counts towards the limit, and each
    // line counts with its line break.
    keptBytes += lines.back().size() + 1;
    const std::string lastDropped = std::to_string(LINES - kept - 1) + " " + padding;
    EXPECT_LE(keptBytes, FileLogWriter::MAX_CACHED_BYTES);
    // With a limit of 1048576 bytes: a line with a four-digit number takes 4 + 1 + 1000 + 1 = 1006
    // bytes and "next" takes 5. So 1042 lines fit, making 1048257 bytes, and one more would make
    // 1049263. That leaves 1958 dropped, and the first line kept is number 1958.
    EXPECT_GT(keptBytes + lastDropped.size() + 1, FileLogWriter::MAX_CACHED_BYTES) << "no more dropped than needed";
    EXPECT_EQ(lines.front(),
              "(" + std::to_string(LINES - kept) + " older lines dropped while the log file could not be written)");
}

}  // namespace
}  // namespace ktplox
