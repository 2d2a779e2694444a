#include "app/foundation/FileLogWriter.h"

#include <utility>

#include "app/foundation/AppInstance.h"
#include "engine/io/Files.h"

namespace ktplox {

std::shared_ptr<FileLogWriter>& FileLogWriter::SharedWriter() {
    // Never destroyed: lines may still come while the process exits.
    static auto* instance = new std::shared_ptr<FileLogWriter>(std::make_shared<FileLogWriter>());
    return *instance;
}

const std::shared_ptr<FileLogWriter>& FileLogWriter::LogWriter() { return SharedWriter(); }

void FileLogWriter::ResetForTests() { SharedWriter() = std::make_shared<FileLogWriter>(); }

FileLogWriter::FileLogWriter() : FileLogWriter([] { return std::chrono::steady_clock::now(); }) {}

FileLogWriter::FileLogWriter(Clock clock) : ktplox::LogWriter(Level::Verbose), _clock(std::move(clock)) {}

void FileLogWriter::DoWriteMessage(std::string_view, std::string_view text, Level) {
    std::unique_lock lock(_mutex);
    CacheLocked(text);
    if (_clock() < _retryAt) {
        return;
    }
    if (!_writer) {
        // Finding the data directory may itself log (and so come back here),
        // so it runs without the lock.
        lock.unlock();
        const auto path = LogFilePath();
        lock.lock();
        if (!_writer && !(path && OpenLocked(*path))) {
            FailedLocked();
            return;
        }
    }
    if (!WriteCachedLocked()) {
        // Reopened with a later line; the lines are written again then, as
        // a repeated line is better than a lost one.
        _writer.reset();
        FailedLocked();
    }
}

void FileLogWriter::CacheLocked(std::string_view text) {
    _cachedMessage.emplace_back(text);
    _cachedBytes += text.size() + 1;
    // The newest line always stays, however long it is.
    while (_cachedBytes > MAX_CACHED_BYTES && _cachedMessage.size() > 1) {
        _cachedBytes -= _cachedMessage.front().size() + 1;
        _cachedMessage.pop_front();
        ++_droppedLines;
    }
}

bool FileLogWriter::WriteCachedLocked() {
    if (_droppedLines > 0) {
        *_writer << "(" << _droppedLines << " older lines dropped while the log file could not be written)\n";
    }
    for (const auto& line : _cachedMessage) {
        *_writer << line << '\n';
    }
    _writer->flush();
    if (!*_writer) {
        return false;
    }
    _cachedMessage.clear();
    _cachedBytes = 0;
    _droppedLines = 0;
    return true;
}

void FileLogWriter::FailedLocked() { _retryAt = _clock() + RETRY_INTERVAL; }

std::optional<std::filesystem::path> FileLogWriter::LogFilePath() {
    try {
        return std::filesystem::path(AppInstance::DataDir()) / LOG_FILE_NAME;
    } catch (const std::exception&) {
        return std::nullopt;  // no data directory yet: the lines wait
    }
}

bool FileLogWriter::OpenLocked(const std::filesystem::path& path) {
    // It holds phone numbers, user ids, nicknames and the device id.
    try {
        engine::Files::MakePrivateFile(path);
    } catch (const engine::IOException&) {
        return false;
    }
    _writer.emplace(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!_writer->is_open()) {
        _writer.reset();
        return false;
    }
    return true;
}

}  // namespace ktplox
