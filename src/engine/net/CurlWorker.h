#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <curl/curl.h>

namespace engine::net {

class Transfer;

// The one thread that drives a client's transfers through a libcurl multi
// handle. Other threads hand work over through queues and wake it.
class CurlWorker : public std::enable_shared_from_this<CurlWorker> {
public:
    CurlWorker();
    // Ends the transfers still running (Complete with CURLE_ABORTED_BY_CALLBACK) and joins.
    ~CurlWorker();
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    // Any thread.
    void Add(std::shared_ptr<Transfer> transfer);
    // Any thread; a transfer that has ended meanwhile is left alone.
    void Resume(std::shared_ptr<Transfer> transfer);

private:
    void Run();
    bool TakeQueued();
    void CompleteFinished();
    void EndOverdue();
    int PollTimeoutMs() const;
    void End(CURL* easy, CURLcode code);
    void EndAll();

    CURLM* _multi = nullptr;
    std::mutex _mutex;
    std::vector<std::shared_ptr<Transfer>> _added;
    std::vector<std::shared_ptr<Transfer>> _resumed;
    bool _stopping = false;
    // Worker thread only.
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> _running;
    std::thread _thread;
};

}  // namespace engine::net
