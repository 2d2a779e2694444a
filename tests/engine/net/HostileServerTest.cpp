// Servers that try to lead the client astray: redirects that leave https,
// answers that never end or inflate without bound.
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "LocalServer.h"
#include "engine/io/Settings.h"
#include "engine/net/HttpClient.h"
#include "support/TempDir.h"
#include "support/TestCertificate.h"

namespace engine::net {
namespace {

using testing::Await;
using testing::LocalServer;
using testing::TransportFailure;

// Returns a run of zero bytes compressed in gzip form. The input is fed from one 1 MiB block used
// over and over, so a 256 MiB run is never held in memory.
std::string Gzip(std::size_t zeros) {
    z_stream stream{};
    // Window bits of 15 + 16 tell zlib to use the largest window and to write a gzip header and
    // trailer instead of zlib ones.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    const std::string block(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    for (std::size_t left = zeros; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            const std::size_t piece = std::min(left, block.size());
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
            stream.avail_in = static_cast<uInt>(piece);
            left -= piece;
        }
        // A full buffer means that more output may be waiting; space left over means that this
        // input is used up.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    int result = Z_OK;
    // Z_FINISH may need several calls, one per full buffer, until Z_STREAM_END says that the
    // trailer is out.
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = deflate(&stream, Z_FINISH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    deflateEnd(&stream);
    return out;
}

// Linux reports this in kilobytes. It is a high-water mark for the whole process and never falls,
// so just the growth between two calls tells anything.
long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class HostileServerTest : public ::testing::Test {
protected:
    // Sets up two servers, one plain and one with TLS. /sink on the plain one counts its arrivals,
    // and the redirects lead to it or, for the permitted case, to /final on the TLS server. The CA
    // setting lets the client accept the test certificate.
    void SetUp() override {
        MainThread::BindToCurrentThread();
        Settings::Set("ca_bundle", _certificate.caPath);
        _plain.Routes().Get("/sink", [this](const httplib::Request&, httplib::Response& response) {
            ++_sinkHits;
            response.set_content("taken in clear", "text/plain");
        });
        // A 307 keeps the method and the body, so a followed POST would arrive as a POST.
        _plain.Routes().Post("/sink", [this](const httplib::Request&, httplib::Response& response) {
            ++_sinkHits;
            response.set_content("taken in clear", "text/plain");
        });
        _plain.Routes().Get("/elsewhere", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("http://0.0.0.0:" + std::to_string(_plain.Port()) + "/sink");
        });
        _plain.Start();
        const std::string sink = _plain.Url("/sink");
        auto downgrade = [sink](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(sink, 307);
        };
        _tls.Routes().Post("/post-to-http", downgrade);
        _tls.Routes().Get("/get-to-http", [sink](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(sink, 302);
        });
        _tls.Routes().Get("/get-to-https", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/final", 302);
        });
        _tls.Routes().Get("/final", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("final", "application/octet-stream");
        });
        _tls.Start();
    }
    // Settings last for the whole process, so the limits are removed here even after a test that
    // did not set them.
    void TearDown() override {
        Settings::Unset("ca_bundle");
        Settings::Unset(HttpClient::MAX_ANSWER_BYTES_SETTING);
        Settings::Unset(HttpClient::MAX_DOWNLOAD_BYTES_SETTING);
        MainThread::RunPending();
    }

    TempDir _dir;
    TestCertificate _certificate = TestCertificate::Create(_dir.Path().string());
    // Atomic because the handlers run on the server's threads.
    std::atomic<int> _sinkHits = 0;
    LocalServer _plain;
    LocalServer _tls{_certificate};
    HttpClient _client;  // gone before the servers, so no kept-alive connection holds their stop
};

// Runs one table through both ways of fetching, Send and Download. A redirect from https to http,
// or from local http to a host that is not loopback, must fail as RefusedUrl without reaching its
// target; https to https is followed.
TEST_F(HostileServerTest, RedirectsFromHttpsFollowHttpsOnly) {
    struct Case {
        const char* name;
        HttpMethod method;
        std::string url;
        bool download;
        bool followed;
    };
    const Case cases[] = {
        {"POST 307 to http", HttpMethod::Post, _tls.Url("/post-to-http"), false, false},
        {"GET 302 to http", HttpMethod::Get, _tls.Url("/get-to-http"), false, false},
        {"download 302 to http", HttpMethod::Get, _tls.Url("/get-to-http"), true, false},
        {"GET 302 to https", HttpMethod::Get, _tls.Url("/get-to-https"), false, true},
        {"download 302 to https", HttpMethod::Get, _tls.Url("/get-to-https"), true, true},
        {"http GET to http off this machine", HttpMethod::Get, _plain.Url("/elsewhere"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = _dir / "download";
        if (c.download) {
            auto task = _client.Download(c.url, target);
            if (c.followed) {
                EXPECT_TRUE(Await(task).IsComplete());
                EXPECT_TRUE(std::filesystem::exists(target));
            } else {
                const auto failure = TransportFailure(task);
                ASSERT_TRUE(failure);
                EXPECT_EQ(failure->Kind(), HttpFailureKind::RefusedUrl);
                // A refused download must not leave even an empty file.
                EXPECT_FALSE(std::filesystem::exists(target));
            }
            // Clears the way for the next case, whose check would otherwise find the old file.
            std::filesystem::remove(target);
        } else {
            HttpRequest request;
            request.method = c.method;
            request.url = c.url;
            // In the 307 case these bytes would be sent again, in clear, if the redirect were
            // followed.
            request.body = {'c', 'o', 'd', 'e'};
            auto task = _client.Send(request);
            if (c.followed) {
                const auto response = Await(task);
                EXPECT_EQ(response.status, 200);
                EXPECT_EQ(response.BodyText(), "final");
            } else {
                const auto failure = TransportFailure(task);
                ASSERT_TRUE(failure);
                EXPECT_EQ(failure->Kind(), HttpFailureKind::RefusedUrl);
            }
        }
    }
    EXPECT_EQ(_sinkHits, 0) << "nothing went out in clear";
}

TEST_F(HostileServerTest, AnswersPastTheLimitFailCountingInflatedBytes) {
    // 256 * 1024 = 262144 bytes, and the limit is inclusive: a body of 262144 fits, one of 262145
    // fails.
    constexpr std::int64_t LIMIT = 256 * 1024;
    Settings::Set(HttpClient::MAX_ANSWER_BYTES_SETTING, LIMIT);
    const std::string bomb = Gzip(256u << 20);
    _plain.Routes().Get("/bomb", [&bomb](const httplib::Request&, httplib::Response& response) {
        // The body is already compressed; this header makes the client inflate it.
        response.set_header("Content-Encoding", "gzip");
        response.set_content(bomb, "application/octet-stream");
    });
    _plain.Routes().Get(R"(/raw/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::string(std::stoul(request.matches[1]), 'x'), "application/octet-stream");
    });

    struct Case {
        const char* path;
        bool fits;
    };
    // Taken after the compressed body is built, so that work is not charged to the client. The
    // bound below, 128 * 1024 kilobytes, is half of what the inflated answer would need.
    const long peakBefore = PeakResidentKilobytes();
    for (const auto& [path, fits] : {Case{"/bomb", false}, Case{"/raw/262145", false}, Case{"/raw/262144", true}}) {
        SCOPED_TRACE(path);
        HttpRequest request;
        request.url = _plain.Url(path);
        auto task = _client.Send(request);
        if (fits) {
            EXPECT_EQ(Await(task).body.size(), static_cast<std::size_t>(LIMIT));
        } else {
            const auto failure = TransportFailure(task);
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->Kind(), HttpFailureKind::TooLarge);
        }
    }
    // The bomb inflates to 256 MiB; a client that kept it would show here.
    EXPECT_LT(PeakResidentKilobytes() - peakBefore, 128 * 1024);
}

TEST_F(HostileServerTest, DownloadsWithoutALengthStopAtTheLimit) {
    constexpr std::size_t LIMIT = 64 * 1024;
    Settings::Set(HttpClient::MAX_DOWNLOAD_BYTES_SETTING, static_cast<std::int64_t>(LIMIT));
    const std::string body(LIMIT + 1, 'x');
    _plain.Routes().Get("/endless", [&body](const httplib::Request&, httplib::Response& response) {
        // Chunked sending carries no Content-Length, so the client cannot know the size beforehand
        // and has to count what arrives.
        response.set_chunked_content_provider("application/octet-stream", [&body](std::size_t offset, httplib::DataSink& sink) {
            // Sends pieces of up to 4096 bytes: sixteen reach 65536, and the seventeenth holds the
            // single byte that goes over.
            if (offset < body.size()) {
                return sink.write(body.data() + offset, std::min<std::size_t>(4096, body.size() - offset));
            }
            sink.done();
            return true;
        });
    });
    // set_content sends a Content-Length, so the same body passes although it is over the limit.
    _plain.Routes().Get("/announced", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    const auto target = _dir / "download";

    const auto failure = TransportFailure(_client.Download(_plain.Url("/endless"), target));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Kind(), HttpFailureKind::TooLarge);
    EXPECT_FALSE(std::filesystem::exists(target));

    // An announced length is the caller's to weigh (against the free space).
    const auto result = Await(_client.Download(_plain.Url("/announced"), target));
    EXPECT_TRUE(result.IsComplete());
    EXPECT_EQ(std::filesystem::file_size(target), body.size());
}

TEST_F(HostileServerTest, DownloadedFilesArePrivateToTheUser) {
    const auto target = _dir / "download";
    std::ofstream(target) << "older copy";
    // The older copy is readable by others, so a download that reused the file as it is would keep
    // 0644.
    std::filesystem::permissions(target, std::filesystem::perms(0644));
    ASSERT_TRUE(Await(_client.Download(_tls.Url("/final"), target)).IsComplete());
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace engine::net
