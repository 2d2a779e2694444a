#pragma once

#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "engine/net/Transfer.h"

namespace engine::net {

// A GET streamed into a file (HttpClient::Download). The body waits, paused,
// until the main thread has seen the announced length; the outcome is
// settled on the main thread after the last progress report.
class DownloadTransfer : public Transfer {
public:
    DownloadTransfer(const TransferSetup& setup, std::filesystem::path targetPath, DownloadCallbacks callbacks);
    ~DownloadTransfer() override;

    Task<DownloadResult> GetTask() const { return _completion.GetTask(); }
    void Complete(CURLcode code) override;

protected:
    std::size_t OnBody(const char* data, std::size_t size) override;

private:
    enum class Decision { Undecided, Awaiting, Accepted, Refused };

    std::shared_ptr<DownloadTransfer> Self();
    void AskOnMainThread();
    void Decide();
    std::size_t Write(const char* data, std::size_t size);
    void ReportProgress();
    void Finish(CURLcode code);
    DownloadResult Outcome(CURLcode code);
    void AcceptEmptyBody();
    bool OpenFile();
    void CloseFile();
    void RemoveFile();

    std::filesystem::path _targetPath;
    DownloadCallbacks _callbacks;
    TaskCompletionSource<DownloadResult> _completion;
    std::atomic<Decision> _decision = Decision::Undecided;
    std::exception_ptr _headersError;  // thrown by onHeaders
    bool _statusRejected = false;      // not 2xx: the body is not wanted
    int _writeError = 0;               // errno of a failed open, write or close
    std::FILE* _file = nullptr;
    bool _created = false;
    std::int64_t _contentLength = -1;
    std::int64_t _bytesWritten = 0;
};

}  // namespace engine::net
