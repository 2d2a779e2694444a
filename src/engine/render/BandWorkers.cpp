/*
 * Shares numbered bands between the calling thread and a fixed set of extra threads through one
 * atomic counter. Run publishes the job under the mutex, raises the generation and wakes the
 * threads; caller and threads then take numbers in DrainBands until these run out.
 */
#include "engine/render/BandWorkers.h"

namespace engine::render {

BandWorkers::BandWorkers(int threadCount) {
    for (int i = 1; i < threadCount; ++i) {
        _threads.emplace_back([this] { Work(); });
    }
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& thread : _threads) {
        thread.join();
    }
}

void BandWorkers::Run(int bandCount, const std::function<void(int band)>& work) {
    if (_threads.empty()) {
        for (int band = 0; band < bandCount; ++band) {
            work(band);
        }
        return;
    }
    {
        std::lock_guard lock(_mutex);
        _work = &work;
        _bandCount = bandCount;
        _nextBand = 0;
        _busy = static_cast<int>(_threads.size());
        ++_generation;
    }
    _wake.notify_all();
    DrainBands();
    std::unique_lock lock(_mutex);
    // Waits for each extra thread, even one that got no band, because it still reads _work and
    // _bandCount. Only then may the caller's function go away or the next Run reset the counter.
    _done.wait(lock, [this] { return _busy == 0; });
    _work = nullptr;
}

void BandWorkers::DrainBands() {
    for (int band = _nextBand++; band < _bandCount; band = _nextBand++) {
        (*_work)(band);
    }
}

void BandWorkers::Work() {
    unsigned seen = 0;
    while (true) {
        {
            std::unique_lock lock(_mutex);
            // Comparing generations lets a thread that was not yet waiting when notified still see
            // the new job, and keeps it from running one job twice.
            _wake.wait(lock, [&] { return _stopping || _generation != seen; });
            if (_stopping) {
                return;
            }
            seen = _generation;
        }
        DrainBands();
        std::lock_guard lock(_mutex);
        if (--_busy == 0) {
            _done.notify_one();
        }
    }
}

}  // namespace engine::render
