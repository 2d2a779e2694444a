#include "app/foundation/FileLogWriter.h"

#include "app/foundation/AppInstance.h"
#include "engine/io/Files.h"

namespace ktplox {

const std::shared_ptr<FileLogWriter>& FileLogWriter::LogWriter() {
    // Never destroyed: lines may still come while the process exits.
    static const auto* instance = new std::shared_ptr<FileLogWriter>(std::make_shared<FileLogWriter>());
    return *instance;
}

FileLogWriter::FileLogWriter() : ktplox::LogWriter(Level::Verbose) {}

void FileLogWriter::DoWriteMessage(std::string_view, std::string_view text, Level) {
    std::unique_lock lock(_mutex);
    _cachedMessage.emplace_back(text);
    if (!_writer) {
        // Finding the data directory may itself log (and so come back here),
        // so it runs without the lock.
        lock.unlock();
        const auto path = LogFilePath();
        lock.lock();
        if (!_writer && !(path && OpenLocked(*path))) {
            return;
        }
    }
    for (const auto& line : _cachedMessage) {
        *_writer << line << '\n';
    }
    _writer->flush();
    if (!*_writer) {
        // Reopened with the next line; the lines are written again then, as
        // a repeated line is better than a lost one.
        _writer.reset();
        return;
    }
    _cachedMessage.clear();
}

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
