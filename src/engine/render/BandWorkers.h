#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::render {

// Threads kept for drawing: Run hands out band numbers to the calling
// thread and the extra threads until every band is done. The bands share
// nothing, so the picture does not depend on which thread drew which band.
class BandWorkers {
public:
    // threadCount threads in all, the caller included; 1 draws on the caller alone.
    explicit BandWorkers(int threadCount);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    int threadCount() const { return static_cast<int>(_threads.size()) + 1; }

    // Calls work(band) once for every band in [0, bandCount) and returns when all have returned.
    void Run(int bandCount, const std::function<void(int band)>& work);

private:
    void Work();
    void DrainBands();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    const std::function<void(int)>* _work = nullptr;
    int _bandCount = 0;
    std::atomic<int> _nextBand{0};
    int _busy = 0;
    unsigned _generation = 0;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace engine::render
