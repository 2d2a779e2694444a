/*
 * Builds event records, converts them to and from JSON, and keeps their done flags in the
 * preferences. The flag is stored under a key made from the report name and the day, not in the
 * record itself. A record read back from the file therefore finds the same flag as the one that
 * was marked.
 */
#include "app/track/TrackEventRecord.h"

#include <utility>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppPrefs.h"
#include "app/foundation/FormatText.h"
#include "app/track/TrackManager.h"

namespace ktplox {
namespace {

constexpr std::int32_t REPORTED_FLAG = 1;

// Copies the object out, so the record does not depend on the parsed document.
std::optional<JSON> OptionalExt(const JSON& object) {
    const JSON* ext = JSONExtensions::OptObject(object, "ext");
    return ext ? std::optional<JSON>(*ext) : std::nullopt;
}

}  // namespace

TrackEventRecord::TrackEventRecord(std::string eventName, std::int64_t timeInMillseconds, std::int32_t day,
                                   std::optional<JSON> ext)
    : eventName(std::move(eventName)), timeInMillseconds(timeInMillseconds), day(day), ext(std::move(ext)) {}

TrackEventRecord::TrackEventRecord(const JSON& object)
    : eventName(JSONExtensions::GetString(object, "event").value_or("")),
      timeInMillseconds(JSONExtensions::GetLong(object, "time")),
      day(JSONExtensions::GetInt(object, "day")),
      ext(OptionalExt(object)) {}

std::optional<TrackEventRecord> TrackEventRecord::Create(std::string_view eventName, std::optional<JSON> ext) {
    std::int32_t day = 0;
    if (eventName == TrackManager::APP_TRACK_EVENT_RETENTION) {
        // Only retention events ask for the day. A negative answer means there is no event to
        // record now, so callers must handle an empty result.
        day = TrackManager::GetRetentionDay();
        if (day < 0) {
            return std::nullopt;
        }
    }
    return TrackEventRecord(std::string(eventName), AppInstance::CurrentTimestampInMillseconds(), day,
                            std::move(ext));
}

std::string TrackEventRecord::ReportEventName() const {
    // Both pay events share one report name, and so one done flag: marking either as reported
    // marks the other.
    return eventName == TrackManager::APP_TRACK_EVENT_PAY_OPPORTUNITY ? TrackManager::APP_TRACK_EVENT_PAY : eventName;
}

// A retention event of day 3 gives "AppTrack-Retention-3", so each retention day has its own flag;
// a pay opportunity gives "AppTrack-Pay-0".
std::string TrackEventRecord::KeyName() const { return FormatText("AppTrack-{0}-{1}", ReportEventName(), day); }

JSON TrackEventRecord::JsonObject() const {
    // The original name is written, not the report name, so a pay opportunity is still one after
    // reading back.
    JSON object = {{"event", eventName}, {"time", timeInMillseconds}, {"day", day}};
    if (ext) {
        object["ext"] = *ext;
    }
    return object;
}

std::string TrackEventRecord::ToString() const {
    return FormatText("EventRecord(event={0}, time={1}, day={2}, ext={3})", eventName, timeInMillseconds, day,
                      ext ? ext->dump() : std::string("none"));
}

bool TrackEventRecord::Equals(const TrackEventRecord& other) const {
    // Compares original names, so the two pay events differ here although they share a flag.
    return eventName == other.eventName && day == other.day;
}

// A key that was never written reads as 0, which is not reported.
bool TrackEventRecord::IsReported() const { return AppPrefs::GetInt(KeyName(), 0) == REPORTED_FLAG; }

void TrackEventRecord::MarkReportFinish() const { AppPrefs::PutInt(KeyName(), REPORTED_FLAG); }

}  // namespace ktplox
