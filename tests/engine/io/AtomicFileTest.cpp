/*
 * Checks that a write replaces the whole file or leaves the old one untouched, even with failing
 * renames, leftover temporary files and many threads. AtomicFile fills a temporary file and then
 * calls a rename step, which the tests replace to make it fail, to look at the directory midway or
 * to hold the write open. A replacement has to do the rename itself if the write is to succeed.
 * Writes of one path run one after another, while writes of different paths may overlap.
 */
#include "engine/io/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Sorted because directory_iterator promises no order. It does not descend, so a subdirectory
// appears just as a name.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicFileTest : public ::testing::Test {
protected:
    TempDir _dir;
    // Built from _dir, so _dir has to stay declared before it.
    fs::path _target = _dir / "record.json";
};

TEST_F(AtomicFileTest, CreatesAndReplacesTheWholeFileLeavingNoTemporaryFile) {
    AtomicFile file(_target);
    file.Write("first version, rather long");
    // Shorter than the first text, so a remaining tail would show if the file were overwritten in
    // place.
    file.Write("second");

    EXPECT_EQ(Files::ReadText(_target), "second");
    EXPECT_EQ(Names(_dir.Path()), std::vector<std::string>{"record.json"});
}

TEST_F(AtomicFileTest, FailedRenameKeepsTheOldFileAndRemovesTheTemporaryFile) {
    struct Case {
        const char* what;
        AtomicFile::RenameStep rename;
    };
    // Whatever the rename step throws, the caller gets an IOException: the second case starts as a
    // std::runtime_error.
    std::vector<Case> cases = {
        {"io error", [](const fs::path&, const fs::path&) { throw IOException("disk went away"); }},
        {"other error", [](const fs::path&, const fs::path&) { throw std::runtime_error("refused"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files::WriteText(_target, "old content");

        AtomicFile failing(_target, c.rename);
        EXPECT_THROW(failing.Write("new content"), IOException);

        EXPECT_EQ(Files::ReadText(_target), "old content");
        EXPECT_EQ(Names(_dir.Path()), std::vector<std::string>{"record.json"});
    }
}

TEST_F(AtomicFileTest, FailedFirstWriteLeavesNoFileAtAll) {
    AtomicFile failing(_target, [](const fs::path&, const fs::path&) { throw IOException("no"); });
    EXPECT_THROW(failing.Write("content"), IOException);
    EXPECT_TRUE(Names(_dir.Path()).empty());
}

TEST_F(AtomicFileTest, LeftoversOfCrashedWritersGoWhileALiveWritersFileStays) {
    fs::create_directories(_dir / "user" / "photos");
    // The first two names are leftovers: ".tmp-" followed by six letters or digits. The three
    // notes files stay, since their endings have one character, seven characters, and six with a
    // "!" among them.
    for (const char* name : {"record.json.tmp-Ab12Cd", "user/photos/p.png.tmp-XyZ987", "record.json",
                             "notes.tmp-1", "notes.tmp-ABCDEFG", "notes.tmp-abc!de", "user/photos/p.png"}) {
        Files::WriteText(_dir / name, "x");
    }
    bool liveFileStayed = false;
    // The sweep runs inside the rename step, when the temporary file is written but not yet
    // renamed. If the sweep took it for a leftover, the rename below would find nothing to move.
    AtomicFile live(_dir / "live.json", [&](const fs::path& from, const fs::path& to) {
        AtomicFile::RemoveLeftovers(_dir.Path());
        liveFileStayed = Files::Exists(from);
        fs::rename(from, to);
    });

    live.Write("written while leftovers were swept");

    EXPECT_TRUE(liveFileStayed);
    EXPECT_EQ(Files::ReadText(_dir / "live.json"), "written while leftovers were swept");
    EXPECT_EQ(Names(_dir.Path()), (std::vector<std::string>{"live.json", "notes.tmp-1", "notes.tmp-ABCDEFG",
                                                            "notes.tmp-abc!de", "record.json", "user"}));
    EXPECT_EQ(Names(_dir / "user" / "photos"), std::vector<std::string>{"p.png"});
}

TEST_F(AtomicFileTest, WriteIntoAMissingDirectoryFailsWithoutCreatingIt) {
    // A write does not create parent directories; the caller has to do that first.
    EXPECT_THROW(Files::WriteText(_dir / "missing" / "file", "x"), IOException);
    EXPECT_FALSE(Files::Exists(_dir / "missing"));
}

TEST_F(AtomicFileTest, ConcurrentWritersLeaveOneWholeContent) {
    constexpr int WRITERS = 6;
    constexpr int ROUNDS = 20;
    constexpr std::size_t SIZE = 128 * 1024;
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < WRITERS; ++w) {
        threads.emplace_back([&, w] {
            // Content that proves itself whole: writer w repeats one letter SIZE + w times, so
            // writer 2 writes 131074 times 'c'. The first letter tells the expected length, and a
            // mix of two writers shows as a wrong length or a second letter.
            std::string content(SIZE + static_cast<std::size_t>(w), static_cast<char>('a' + w));
            for (int round = 0; round < ROUNDS; ++round) {
                Files::WriteText(_target, content);
                // This may be another thread's content, which is fine as long as it is whole. A
                // missing or empty file counts as torn, because a replacement must leave no gap.
                std::optional<std::string> read = Files::ReadText(_target);
                if (!read || read->empty() || read->size() != SIZE + static_cast<std::size_t>((*read)[0] - 'a') ||
                    read->find_first_not_of((*read)[0]) != std::string::npos) {
                    torn = true;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_FALSE(torn);
    std::optional<std::string> final = Files::ReadText(_target);
    ASSERT_TRUE(final && !final->empty());
    EXPECT_EQ(final->size(), SIZE + static_cast<std::size_t>((*final)[0] - 'a'));
    EXPECT_EQ(final->find_first_not_of((*final)[0]), std::string::npos);
    EXPECT_EQ(Names(_dir.Path()), std::vector<std::string>{"record.json"});
}

TEST_F(AtomicFileTest, WritesOfOnePathAreSerialisedWhateverItsSpelling) {
    std::atomic<int> inFlight{0};
    std::atomic<bool> overlapped{false};
    auto countingRename = [&](const fs::path& from, const fs::path& to) {
        // The increment counts this writer too, so a result above 1 means that two writers are in
        // the rename step at once.
        if (++inFlight > 1) {
            overlapped = true;
        }
        for (int i = 0; i < 200; ++i) {
            std::this_thread::yield();  // gives an unserialised writer the chance to overlap
        }
        fs::rename(from, to);
        --inFlight;
    };
    // Three spellings of one file. The last one resolves only if the directory sub exists, so it
    // is created before the threads start.
    std::vector<fs::path> spellings = {_target, _dir / "." / "record.json", _dir / "sub" / ".." / "record.json"};
    Files::CreateDirectories(_dir / "sub");
    std::vector<std::thread> threads;
    for (int w = 0; w < 6; ++w) {
        threads.emplace_back([&, w] {
            // Each thread has its own AtomicFile, so the lock has to belong to the path and not to
            // the object. Six threads over three spellings put two on each.
            AtomicFile file(spellings[static_cast<std::size_t>(w) % spellings.size()], countingRename);
            for (int round = 0; round < 20; ++round) {
                file.Write(std::to_string(w));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(overlapped);
}

TEST_F(AtomicFileTest, WritesOfDifferentPathsDoNotWaitForEachOther) {
    // The first write holds its path's lock until the second one, on another
    // path, has finished: with one lock for everything this would never end.
    std::atomic<bool> otherDone{false};
    AtomicFile first(_dir / "a", [&](const fs::path& from, const fs::path& to) {
        std::thread other([&] {
            Files::WriteText(_dir / "b", "b");
            otherDone = true;
        });
        other.join();
        fs::rename(from, to);
    });
    first.Write("a");
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(Files::ReadText(_dir / "b"), "b");
}

}  // namespace
}  // namespace engine
