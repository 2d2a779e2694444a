#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/JSONExtensions.h"
#include "app/track/TrackEventRecord.h"
#include "app/track/TrackEventStore.h"
#include "engine/core/Task.h"

namespace ktplox {

// The install-attribution service: keeps the activation, retention and
// registration events in memory and in "AppTrack.json", and runs the one
// report loop that hands them to the vendors' conversion interfaces. The
// vendors are not connected yet, so the loop only waits to be woken; every
// event stays listed for them. Main thread.
class TrackManager {
public:
    using EventRecord = TrackEventRecord;

    static constexpr const char* APP_TRACK_EVENT_ACTIVE = "Active";
    static constexpr const char* APP_TRACK_EVENT_RETENTION = "Retention";
    static constexpr const char* APP_TRACK_EVENT_USER_REGISTER = "UserRegister";
    static constexpr const char* APP_TRACK_EVENT_PAY = "Pay";
    static constexpr const char* APP_TRACK_EVENT_PAY_OPPORTUNITY = "PayOpportunity";
    static constexpr const char* APP_FIRST_STARTUP_TIME_KEY = "AppFirstStartupTime";

    // The single service, created on first use; its event file is fixed then.
    static TrackManager& Manager();
    // Tests only: the next Manager() call makes a fresh service for the
    // data directory as it is then.
    static void ResetForTests();

    // Reads the event file, then starts the report loop without waiting for
    // it. Never fails. Later calls answer the first call's task.
    engine::Task<void> InitializeAsync();

    // Records the event unless the same event (name and day) is listed or
    // was handled already, saves the list and wakes the report loop. Returns
    // at once; a failure goes to the platform log.
    void AddEventAsync(std::string eventName, std::optional<JSON> ext = std::nullopt);

    // Keeps a non-empty client address for the vendor reports and wakes the
    // report loop; an empty address is ignored.
    void SetClientIP(std::string_view ip);
    const std::string& ClientIP() const { return _clientIP; }

    // Wakes the report loop when it waits and events are listed.
    void NotifyAvailableTasks();

    // The user has agreed to the privacy terms and the host knows both the
    // OAID and the Android id; the ids are not asked for before that.
    static bool IsReportable();
    static std::string CacheFile();
    // Unix seconds of the install's first start, stored at the first read.
    static std::int64_t AppFirstStartTime();
    // The local calendar days since the first start, 1 to 6; -1 on the
    // first start's date, seven or more dates later, or before it.
    static std::int32_t GetRetentionDay();

    // Every listed record in the order added, the file's first.
    const std::vector<EventRecord>& Events() const { return _events; }

private:
    TrackManager();

    // The current service last; earlier ones stay alive because their
    // report loops still wait on them.
    static std::vector<std::unique_ptr<TrackManager>>& Services();
    // A replaced service's loop stays parked: work it left unfinished may
    // still end in a later frame and must not wake it.
    void Retire() { _isWaitForHandler = false; }

    engine::Task<void> ReadLocalEventAsync();
    engine::Task<void> AddEventTask(std::string eventName, std::optional<JSON> ext);
    engine::Task<void> ReportAllAsync();
    engine::Task<void> WaitForAvailableTasks();
    bool IsListed(const EventRecord& record) const;

    TrackEventStore _store;
    std::vector<EventRecord> _events;
    std::string _clientIP;
    engine::Task<void> _initialization;
    bool _isWaitForHandler = false;
    std::optional<engine::TaskCompletionSource<void>> _waitHandle;
};

}  // namespace ktplox
