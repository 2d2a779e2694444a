/*
 * Keeps the latest byte counts of a download and turns them into a log line with percentage,
 * elapsed time and average speed. The start time is taken at construction, so the object should be
 * created when the download begins.
 */
#include "app/startup/DownladingInfo.h"

#include <cstdio>
#include <string>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/FormatText.h"

namespace ktplox {
namespace {

std::string TwoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

DownladingInfo::DownladingInfo() : startTime(AppInstance::CurrentTimestamp()) {}

void DownladingInfo::update(std::int64_t alreadyDownload, std::int64_t totalSize) {
    _downloadSizeInBytes = alreadyDownload;
    _totalSizeInBytes = totalSize;
}

void DownladingInfo::LogProcess() const {
    if (_totalSizeInBytes <= 0) {
        return;
    }
    // With 5000000 of 20000000 bytes after 4 seconds the line shows 25.00% and 1250.00KB/s, a KB
    // being 1000 bytes here. The speed is the average since the start, not the current rate.
    const double percent = static_cast<double>(_downloadSizeInBytes) * 100.0 / static_cast<double>(_totalSizeInBytes);
    const std::int64_t duration = AppInstance::CurrentTimestamp() - startTime;
    // A download younger than a second has no speed yet; a zero divisor would give infinity.
    const double speed =
        duration > 0 ? static_cast<double>(_downloadSizeInBytes) / static_cast<double>(duration) / 1000.0 : 0.0;
    AppLogger::Default().VerboseFormat("downloading process({0}%): {1}/{2}, duration: {3}s, speed: {4}KB/s",
                                       TwoDecimals(percent), _downloadSizeInBytes, _totalSizeInBytes, duration,
                                       TwoDecimals(speed));
}

}  // namespace ktplox
