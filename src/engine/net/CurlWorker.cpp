/*
 * Runs libcurl transfers on one thread, the only one that touches _running. Add and Resume queue
 * transfers under _mutex and wake the poll. Each turn of Run takes over those queues, lets libcurl
 * work, completes what has finished, times out transfers whose headers are overdue and then sleeps
 * until there is more to do. Running transfers leave through End, which removes them from the map
 * before completing them, so none is completed twice.
 */
#include "engine/net/CurlWorker.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <new>

#include "engine/net/Transfer.h"

namespace engine::net {
namespace {

// libcurl wakes the poll for its own timers and wakeup calls; this only
// bounds the wait when nothing else would end it.
constexpr auto IDLE_POLL = std::chrono::milliseconds(1000);

void InitCurlOnce() {
    // The static is initialised once even when several threads get here together, and a failed
    // result makes later constructions throw too.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) {
        throw std::runtime_error("libcurl could not be initialised");
    }
}

}  // namespace

CurlWorker::CurlWorker() {
    InitCurlOnce();
    _multi = curl_multi_init();
    if (!_multi) {
        throw std::bad_alloc();
    }
    _thread = std::thread([this] { Run(); });
}

CurlWorker::~CurlWorker() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    curl_multi_wakeup(_multi);
    // The thread uses _multi until it returns, so the join must come before the cleanup.
    _thread.join();
    curl_multi_cleanup(_multi);
}

void CurlWorker::Add(std::shared_ptr<Transfer> transfer) {
    // A weak pointer keeps the transfer from holding the worker alive, and attaching before
    // queueing means the link is set before the worker thread sees the transfer.
    transfer->AttachTo(weak_from_this());
    {
        std::lock_guard lock(_mutex);
        _added.push_back(std::move(transfer));
    }
    curl_multi_wakeup(_multi);
}

void CurlWorker::Resume(std::shared_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(_mutex);
        _resumed.push_back(std::move(transfer));
    }
    curl_multi_wakeup(_multi);
}

void CurlWorker::Run() {
    while (TakeQueued()) {
        int stillRunning = 0;
        curl_multi_perform(_multi, &stillRunning);
        CompleteFinished();
        EndOverdue();
        curl_multi_poll(_multi, nullptr, 0, PollTimeoutMs(), nullptr);
    }
    EndAll();
}

// Returns false once the worker is to stop.
bool CurlWorker::TakeQueued() {
    std::vector<std::shared_ptr<Transfer>> added;
    std::vector<std::shared_ptr<Transfer>> resumed;
    {
        std::lock_guard lock(_mutex);
        if (_stopping) {
            return false;
        }
        // Swapping keeps the lock short and leaves Complete to run without it, so a completion
        // that calls Add does not deadlock.
        added.swap(_added);
        resumed.swap(_resumed);
    }
    // Added transfers go first, so one that was added and resumed within the same turn is found in
    // _running below.
    for (auto& transfer : added) {
        if (curl_multi_add_handle(_multi, transfer->Easy()) != CURLM_OK) {
            transfer->Complete(CURLE_OUT_OF_MEMORY);
            continue;
        }
        _running.emplace(transfer->Easy(), std::move(transfer));
    }
    for (auto& transfer : resumed) {
        if (_running.contains(transfer->Easy())) {
            curl_easy_pause(transfer->Easy(), CURLPAUSE_CONT);
        }
    }
    return true;
}

void CurlWorker::CompleteFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            // Handle and result are passed by value, because removing the handle inside End
            // invalidates the message.
            End(message->easy_handle, message->data.result);
        }
    }
}

void CurlWorker::EndOverdue() {
    const auto now = std::chrono::steady_clock::now();
    // Collected first, since End erases from _running and would break the iteration.
    std::vector<CURL*> overdue;
    for (const auto& [easy, transfer] : _running) {
        if (const auto deadline = transfer->PendingHeadersDeadline(); deadline && *deadline <= now) {
            overdue.push_back(easy);
        }
    }
    for (CURL* easy : overdue) {
        End(easy, CURLE_OPERATION_TIMEDOUT);
    }
}

// Wakes in time for the nearest deadline of headers still awaited.
int CurlWorker::PollTimeoutMs() const {
    const auto now = std::chrono::steady_clock::now();
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(IDLE_POLL);
    for (const auto& [easy, transfer] : _running) {
        if (const auto deadline = transfer->PendingHeadersDeadline()) {
            // Rounded up so that 0.4 ms left waits 1 ms instead of spinning at 0. The wait only
            // shrinks: deadlines 250 and 600 ms away give 250, and a passed one gives 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
            wait = std::clamp(left, std::chrono::milliseconds(0), wait);
        }
    }
    return static_cast<int>(wait.count());
}

void CurlWorker::End(CURL* easy, CURLcode code) {
    const auto found = _running.find(easy);
    if (found == _running.end()) {
        return;
    }
    // The local pointer keeps the transfer alive after the erase, until Complete returns.
    auto transfer = std::move(found->second);
    _running.erase(found);
    curl_multi_remove_handle(_multi, easy);
    transfer->Complete(code);
}

void CurlWorker::EndAll() {
    std::vector<std::shared_ptr<Transfer>> waiting;
    {
        std::lock_guard lock(_mutex);
        waiting.swap(_added);
        _resumed.clear();
    }
    while (!_running.empty()) {
        End(_running.begin()->first, CURLE_ABORTED_BY_CALLBACK);
    }
    // These were never handed to libcurl, so they are completed directly, with no handle to
    // remove.
    for (auto& transfer : waiting) {
        transfer->Complete(CURLE_ABORTED_BY_CALLBACK);
    }
}

}  // namespace engine::net
