/*
 * Streams an answer's body into a file once its headers have been accepted. The first bytes to
 * reach OnBody settle the course: a status outside 2xx ends the transfer, an onHeaders callback
 * pauses it until Decide has run on the main thread, and otherwise writing starts at once.
 * _decision is atomic because the libcurl side and the main thread both use it. Stops are recorded
 * in fields, and Outcome later turns these into a result or an exception.
 */
#include "engine/net/DownloadTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine::net {
namespace {

constexpr std::size_t BLOCK_SIZE = 4096;

bool IsSuccessStatus(int status) { return status >= 200 && status <= 299; }

}  // namespace

DownloadTransfer::DownloadTransfer(const TransferSetup& setup, std::filesystem::path targetPath,
                                   DownloadCallbacks callbacks)
    : Transfer(setup), _targetPath(std::move(targetPath)), _callbacks(std::move(callbacks)) {}

DownloadTransfer::~DownloadTransfer() {
    if (_file) {
        std::fclose(_file);
    }
}

// Needs a shared_ptr owner already in place. The posted tasks capture the result, which keeps the
// transfer alive until they have run.
std::shared_ptr<DownloadTransfer> DownloadTransfer::Self() {
    return std::static_pointer_cast<DownloadTransfer>(shared_from_this());
}

std::size_t DownloadTransfer::OnBody(const char* data, std::size_t size) {
    if (_decision == Decision::Undecided) {
        if (!IsSuccessStatus(Status())) {
            _statusRejected = true;
            return 0;  // ends the transfer; Finish tells the status
        }
        _contentLength = ContentLength();
        if (_callbacks.onHeaders) {
            AskOnMainThread();
            return CURL_WRITEFUNC_PAUSE;  // libcurl hands the same bytes again on resuming
        }
        _decision = Decision::Accepted;
    }
    switch (_decision.load()) {
        case Decision::Awaiting:
            return CURL_WRITEFUNC_PAUSE;
        case Decision::Accepted:
            return Write(data, size);
        default:
            return 0;
    }
}

void DownloadTransfer::AskOnMainThread() {
    // Set before posting; afterwards it could overwrite the answer Decide has already stored.
    _decision = Decision::Awaiting;
    MainThread::Post([self = Self()] {
        self->Decide();
        // Needed after a refusal too: the paused body must come back to OnBody, which then returns
        // 0 and ends the transfer.
        self->RequestResume();
    });
}

// Main thread.
void DownloadTransfer::Decide() {
    bool accepted = false;
    try {
        accepted = _callbacks.onHeaders(_contentLength);
    } catch (...) {
        // accepted stays false, so the body is refused as well, but Outcome looks at this
        // exception first and fails the task with it.
        _headersError = std::current_exception();
    }
    _decision = accepted ? Decision::Accepted : Decision::Refused;
}

std::size_t DownloadTransfer::Write(const char* data, std::size_t size) {
    // An announced length bounds the body already (and the caller may weigh
    // it at the headers); without one a server could fill the disk.
    if (_contentLength < 0 && _bytesWritten + static_cast<std::int64_t>(size) > BodyLimit()) {
        return StopAsTooLarge();
    }
    // Opened at the first write, so a refused or rejected answer leaves an existing target
    // untouched.
    if (!_file && !OpenFile()) {
        return 0;
    }
    // A chunk of 10000 bytes is written as 4096, 4096 and 1808, with a progress report after each.
    for (std::size_t offset = 0; offset < size; offset += BLOCK_SIZE) {
        const std::size_t block = std::min(BLOCK_SIZE, size - offset);
        if (std::fwrite(data + offset, 1, block, _file) != block) {
            _writeError = errno;
            return 0;
        }
        _bytesWritten += static_cast<std::int64_t>(block);
        ReportProgress();
    }
    return size;
}

void DownloadTransfer::ReportProgress() {
    if (_callbacks.onProgress) {
        MainThread::Post([self = Self(), soFar = _bytesWritten] { self->_callbacks.onProgress(soFar, self->_contentLength); });
    }
}

void DownloadTransfer::Complete(CURLcode code) {
    // Posted after every progress report, so the task completes after the last one.
    MainThread::Post([self = Self(), code] { self->Finish(code); });
}

// Main thread.
void DownloadTransfer::Finish(CURLcode code) {
    try {
        auto result = Outcome(code);
        _completion.SetResult(result);
    } catch (...) {
        // Removed before the exception is set, so whoever waits on the task finds no partial file.
        RemoveFile();
        _completion.SetException(std::current_exception());
    }
}

DownloadResult DownloadTransfer::Outcome(CURLcode code) {
    if (code == CURLE_OK && _decision == Decision::Undecided && IsSuccessStatus(Status())) {
        AcceptEmptyBody();
    }
    // Closing flushes buffered bytes and can fail itself, so it comes before _writeError is read.
    CloseFile();
    if (_writeError) {
        throw std::system_error(_writeError, std::generic_category(), "the download could not be written");
    }
    if (_headersError) {
        std::rethrow_exception(_headersError);
    }
    DownloadResult result{Status(), ContentLength(), _bytesWritten, _decision == Decision::Refused};
    // The transfer's own stops also reach here as a libcurl error, so they are told apart before
    // code is. The last condition covers a non-2xx answer with an empty body, where OnBody never
    // set _statusRejected.
    if (result.refused || _statusRejected || (code == CURLE_OK && !IsSuccessStatus(result.status))) {
        return result;
    }
    if (code != CURLE_OK) {
        const auto error = TransportErrorFor(code);
        Log::Console(std::string("http download failed: ") + HttpFailureKindName(error.Kind()));
        throw error;
    }
    return result;
}

// An empty body never reaches OnBody, so its headers are judged here and the
// empty file made.
void DownloadTransfer::AcceptEmptyBody() {
    _contentLength = ContentLength();
    if (_callbacks.onHeaders) {
        Decide();
    } else {
        _decision = Decision::Accepted;
    }
    if (_decision == Decision::Accepted) {
        OpenFile();
    }
}

// Private to the user like every file the app keeps, also when a file of
// that name was there before.
bool DownloadTransfer::OpenFile() {
    const int fd = ::open(_targetPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        _writeError = errno;
        return false;
    }
    // Set before the steps below, so RemoveFile also deletes the file when one of them fails.
    _created = true;
    if (::fchmod(fd, 0600) != 0 || !(_file = ::fdopen(fd, "wb"))) {
        // Saved before close, which may change errno.
        _writeError = errno;
        ::close(fd);
        return false;
    }
    return true;
}

void DownloadTransfer::CloseFile() {
    // The pointer is cleared before closing, so a second call does nothing. An earlier write error
    // is kept as the first cause.
    if (_file && std::fclose(std::exchange(_file, nullptr)) != 0 && !_writeError) {
        _writeError = errno;
    }
}

void DownloadTransfer::RemoveFile() {
    CloseFile();
    if (_created) {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing inside Finish's handler.
        std::filesystem::remove(_targetPath, ignored);
        _created = false;
    }
}

}  // namespace engine::net
