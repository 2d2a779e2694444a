#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/foundation/JSONExtensions.h"

namespace ktplox {

// One attribution event: its name, when it was recorded, its retention day
// (1 to 6 for "Retention", 0 for every other event) and optional extra data
// for the reporters. Two records are the same event when name and day match.
class TrackEventRecord {
public:
    TrackEventRecord(std::string eventName, std::int64_t timeInMillseconds, std::int32_t day,
                     std::optional<JSON> ext = std::nullopt);
    // From an element of the event file: "event", "time" and "day" required,
    // "ext" optional and an object when present (an explicit null is refused).
    explicit TrackEventRecord(const JSON& object);

    // A record stamped now; none for "Retention" outside the retention days.
    static std::optional<TrackEventRecord> Create(std::string_view eventName, std::optional<JSON> ext = std::nullopt);

    // "Pay" for "PayOpportunity", else the name.
    std::string ReportEventName() const;
    // The preference that holds the done flag: "AppTrack-<report name>-<day>".
    std::string KeyName() const;
    // The record as an element of the event file.
    JSON JsonObject() const;
    std::string ToString() const;
    // Same name and day; time and extra data are not compared.
    bool Equals(const TrackEventRecord& other) const;

    // The done flag is 1.
    bool IsReported() const;
    void MarkReportFinish() const;

    std::string eventName;
    std::int64_t timeInMillseconds;
    std::int32_t day;
    std::optional<JSON> ext;
};

}  // namespace ktplox
