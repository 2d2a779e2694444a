/*
 * Checks that HttpClient::Download streams a body into a file, reports the length and the progress
 * on the way, and leaves no file when the transfer is refused, breaks off or is answered with an
 * error status. The fixture's routes choose body size and framing from the path, and a helper
 * downloads into one target path in a temporary directory. Refusals and HTTP error statuses arrive
 * as a DownloadResult, while broken transfers, timeouts and exceptions thrown by a callback come
 * out of Await.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "LocalServer.h"
#include "support/TempDir.h"

namespace engine::net {
namespace {

using testing::Await;
using testing::Gate;
using testing::LocalServer;
using testing::TransportFailure;

// Byte i is i * 7 % 251, so the data runs 0, 7, 14 and so on, and byte 36 is 252 % 251 = 1. It
// repeats every 251 bytes, which divides neither 3000 nor 4096, so a lost, doubled or misplaced
// block changes the content.
std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<char>(i * 7 % 251);
    }
    return data;
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, so check that it exists before comparing with an empty body.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Serves size bytes in pieces, with or without announcing the length, and
// may stop after the first half as if the connection broke.
void ServePattern(httplib::Response& response, std::size_t size, bool announceLength, bool cutShort) {
    // The server calls this again and again, with offset being the number of body bytes sent so
    // far. The pattern is built once and kept in the closure, which outlives this function.
    auto provider = [data = Pattern(size), cutShort](std::size_t offset, httplib::DataSink& sink) {
        // A cut body of 50000 bytes ends at 25000, although the announced length, if there is one,
        // is still 50000.
        const std::size_t end = cutShort ? data.size() / 2 : data.size();
        if (offset >= end) {
            if (cutShort) {
                return false;  // drops the connection
            }
            // Marks the end of a chunked body; without it the server would go on asking for more.
            sink.done();
            return true;
        }
        // The last piece is shortened to fit: 20000 bytes go out as six pieces of 3000 and one of
        // 2000.
        const std::size_t piece = std::min<std::size_t>(3000, end - offset);
        sink.write(data.data() + offset, piece);
        return true;
    };
    if (announceLength) {
        // This overload also passes a length to the provider. It is dropped because the shared
        // provider limits its pieces itself.
        response.set_content_provider(
            size, "application/octet-stream",
            [provider](std::size_t offset, std::size_t, httplib::DataSink& sink) { return provider(offset, sink); });
    } else {
        response.set_chunked_content_provider("application/octet-stream", provider);
    }
}

// The target path is built from the temporary directory, so the directory must stay declared
// before it. The gate stands before the server so that it is destroyed after the server has
// stopped.
class HttpDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::BindToCurrentThread();
        // The two suffixes are optional and independent: /file/50000/chunked/cut matches all three
        // groups, /file/50000/cut only the first and the third.
        _server.Routes().Get(R"(/file/(\d+)(/chunked)?(/cut)?)", [](const httplib::Request& request,
                                                                     httplib::Response& response) {
            // The length is announced exactly when the /chunked group did not match.
            ServePattern(response, std::stoul(request.matches[1]), !request.matches[2].matched,
                         request.matches[3].matched);
        });
        _server.Routes().Get("/empty", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("", "application/octet-stream");
        });
        _server.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("not here", "text/plain");
        });
        _server.Routes().Get("/held", [this](const httplib::Request&, httplib::Response& response) {
            _gate.Wait();
            response.set_content("late", "text/plain");
        });
        _server.Start();
    }
    void TearDown() override {
        // Releases a handler held by /held, which would otherwise delay the server's stop.
        _gate.Open();
        MainThread::RunPending();
    }

    Task<DownloadResult> Download(const std::string& path, DownloadCallbacks callbacks = {},
                                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return _client.Download(_server.Url(path), _target, timeout, std::move(callbacks));
    }

    TempDir _dir;
    std::filesystem::path _target = _dir / "download.tmp";
    Gate _gate;  // opened at tear-down, before the server stops
    LocalServer _server;
    HttpClient _client;
};

TEST_F(HttpDownloadTest, WritesTheFileAndReportsTheLengthFirstAndProgressInBlocks) {
    struct Case {
        const char* path;
        std::size_t size;
        std::int64_t announced;
    };
    // A chunked reply has no known length and is reported as -1, which must stay distinct from the
    // 0 of a body known to be empty.
    for (const auto& [path, size, announced] : {Case{"/file/20000", 20000, 20000},
                                                Case{"/file/20000/chunked", 20000, -1}, Case{"/empty", 0, 0}}) {
        SCOPED_TRACE(path);
        std::vector<std::int64_t> lengthsSeen;
        bool fileExistedAtHeaders = true;
        std::vector<std::pair<std::int64_t, std::int64_t>> progress;
        DownloadCallbacks callbacks;
        // Returning true lets the transfer go on. The callback must run exactly once and before
        // any progress, which the empty list here and the single recorded length below check.
        callbacks.onHeaders = [&](std::int64_t length) {
            EXPECT_TRUE(progress.empty());
            lengthsSeen.push_back(length);
            fileExistedAtHeaders = std::filesystem::exists(_target);
            return true;
        };
        callbacks.onProgress = [&](std::int64_t soFar, std::int64_t total) { progress.emplace_back(soFar, total); };

        const auto result = Await(Download(path, callbacks));

        EXPECT_TRUE(result.IsComplete());
        EXPECT_EQ(result.bytesWritten, static_cast<std::int64_t>(size));
        EXPECT_EQ(result.contentLength, announced);
        EXPECT_EQ(lengthsSeen, std::vector<std::int64_t>{announced});
        EXPECT_FALSE(fileExistedAtHeaders);
        ASSERT_TRUE(std::filesystem::exists(_target));
        EXPECT_EQ(ReadFile(_target), Pattern(size));
        std::int64_t previous = 0;
        // Each report must grow by 1 to 4096 bytes, so 20000 bytes need at least five. The empty
        // body may give none, and previous then stays 0.
        for (const auto& [soFar, total] : progress) {
            EXPECT_GT(soFar, previous);
            EXPECT_LE(soFar - previous, 4096);
            EXPECT_EQ(total, announced);
            previous = soFar;
        }
        EXPECT_EQ(previous, static_cast<std::int64_t>(size)) << "the last report comes before completion";
        // The next case expects no file when its headers arrive, so the one just written has to
        // go.
        std::filesystem::remove(_target);
    }
}

TEST_F(HttpDownloadTest, RefusingAtTheHeadersWritesNothing) {
    std::vector<std::int64_t> progress;
    DownloadCallbacks callbacks;
    // The announced 50000 is above 1000, so this answers false and the download stops before the
    // body is saved.
    callbacks.onHeaders = [](std::int64_t length) { return length <= 1000; };
    callbacks.onProgress = [&](std::int64_t soFar, std::int64_t) { progress.push_back(soFar); };

    const auto result = Await(Download("/file/50000", callbacks));

    // A refusal is a normal result and not an exception, and it still tells the caller the
    // announced length.
    EXPECT_TRUE(result.refused);
    EXPECT_FALSE(result.IsComplete());
    EXPECT_EQ(result.contentLength, 50000);
    EXPECT_EQ(result.bytesWritten, 0);
    EXPECT_TRUE(progress.empty());
    EXPECT_FALSE(std::filesystem::exists(_target));
}

TEST_F(HttpDownloadTest, FailureThrownAtTheHeadersFailsTheDownloadWithNothingWritten) {
    DownloadCallbacks callbacks;
    callbacks.onHeaders = [](std::int64_t) -> bool { throw std::length_error("no room"); };

    auto task = Download("/file/50000", callbacks);

    // The exception keeps its own type on the way through the task and is not turned into an
    // HttpTransportError.
    EXPECT_THROW(Await(task), std::length_error);
    EXPECT_FALSE(std::filesystem::exists(_target));
}

TEST_F(HttpDownloadTest, BodyCutShortFailsAndLeavesNoFile) {
    // The two breaks show differently: with a length, only 25000 of the 50000 announced bytes
    // arrive; with chunks, the closing chunk is missing.
    for (const char* path : {"/file/50000/cut", "/file/50000/chunked/cut"}) {
        SCOPED_TRACE(path);
        std::int64_t written = 0;
        DownloadCallbacks callbacks;
        callbacks.onProgress = [&](std::int64_t soFar, std::int64_t) { written = soFar; };

        const auto failure = TransportFailure(Download(path, callbacks));

        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Kind(), HttpFailureKind::Other);
        EXPECT_GT(written, 0) << "part of the body had reached the file";
        EXPECT_FALSE(std::filesystem::exists(_target));
    }
}

TEST_F(HttpDownloadTest, FailureStatusIsAnsweredWithoutSavingTheBody) {
    bool headersSeen = false;
    DownloadCallbacks callbacks;
    // Assigns and returns true in one go. Had it been called it would have allowed the transfer,
    // so the missing file cannot be the result of a refusal.
    callbacks.onHeaders = [&](std::int64_t) { return headersSeen = true; };

    const auto result = Await(Download("/missing", callbacks));

    EXPECT_EQ(result.status, 404);
    EXPECT_FALSE(result.IsComplete());
    EXPECT_FALSE(headersSeen);
    EXPECT_FALSE(std::filesystem::exists(_target));
}

TEST_F(HttpDownloadTest, HeadersLaterThanTheTimeoutFailWithATimeout) {
    // The route sends nothing while the gate is closed, so the 200 ms pass before any header
    // arrives.
    const auto failure = TransportFailure(Download("/held", {}, std::chrono::milliseconds(200)));

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Kind(), HttpFailureKind::Timeout);
    EXPECT_FALSE(std::filesystem::exists(_target));
}

TEST_F(HttpDownloadTest, RefusedUrlAndUnwritableTargetFail) {
    const auto refused = TransportFailure(_client.Download("file:///etc/hostname", _target));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Kind(), HttpFailureKind::RefusedUrl);
    EXPECT_FALSE(std::filesystem::exists(_target));

    // The parent directory does not exist and is not created, so the local file error reaches the
    // caller as std::system_error.
    auto unwritable = _client.Download(_server.Url("/file/100"), _dir / "no-such-dir" / "download.tmp");
    EXPECT_THROW(Await(unwritable), std::system_error);
}

}  // namespace
}  // namespace engine::net
