#pragma once

#include <cstdint>

namespace ktplox {

// The progress of a running resource download.
class DownladingInfo {
public:
    // Started now.
    DownladingInfo();

    void update(std::int64_t alreadyDownload, std::int64_t totalSize);
    // One verbose line with the share done, the counts, the duration and the
    // speed; nothing while the total is unknown.
    void LogProcess() const;

    std::int64_t startTime;

private:
    std::int64_t _downloadSizeInBytes = 0;
    std::int64_t _totalSizeInBytes = 0;
};

}  // namespace ktplox
