/*
 * Keeps one list of event records in memory, saves it to a JSON file and runs a coroutine loop
 * that sleeps until something new arrives. InitializeAsync loads the file once and starts the
 * loop. AddEventAsync drops duplicates, appends the record, saves the whole list and then wakes
 * the loop through NotifyAvailableTasks. The loop and its wakers share _waitHandle and
 * _isWaitForHandler, and a wake gets through only while the loop is parked and the list is not
 * empty. Separately, the retention day is worked out from a stored first-start time by local
 * calendar dates.
 */
#include "app/track/TrackManager.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/AppPrefs.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/DataLayout.h"

namespace ktplox {
namespace {

constexpr std::int32_t LAST_RETENTION_DAY = 6;

// Days since the epoch of the local calendar date at that moment.
std::int64_t LocalDayNumber(std::int64_t unixSeconds) {
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&time, &local);
    // localtime_r counts years from 1900 and months from 0, so 1 March 2024 arrives as 124, 2, 1
    // and both need shifting.
    const std::chrono::year_month_day date{std::chrono::year(local.tm_year + 1900),
                                           std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                           std::chrono::day(static_cast<unsigned>(local.tm_mday))};
    // A plain day count drops the time of day, so 23:59 and 00:01 two minutes later differ by 1.
    return std::chrono::sys_days(date).time_since_epoch().count();
}

std::string Describe(const std::vector<TrackEventRecord>& events) {
    std::string text = "[";
    for (std::size_t i = 0; i < events.size(); ++i) {
        text += (i == 0 ? "" : ",") + events[i].ToString();
    }
    return text + "]";
}

}  // namespace

std::vector<std::unique_ptr<TrackManager>>& TrackManager::Services() {
    // Never destroyed: the loops outlive the process's static objects.
    static auto* services = new std::vector<std::unique_ptr<TrackManager>>();
    return *services;
}

TrackManager& TrackManager::Manager() {
    auto& services = Services();
    if (services.empty()) {
        // This adds an empty slot only; the check below fills it, just as it fills the empty slot
        // ResetForTests leaves.
        services.emplace_back();
    }
    if (!services.back()) {
        services.back().reset(new TrackManager());
    }
    return *services.back();
}

void TrackManager::ResetForTests() {
    auto& services = Services();
    // With no live service in the last slot there is nothing to retire, so repeated resets do not
    // pile up empty slots.
    if (!services.empty() && services.back()) {
        services.back()->Retire();
        services.emplace_back();
    }
}

TrackManager::TrackManager() : _store(CacheFile()) {}

engine::Task<void> TrackManager::InitializeAsync() {
    if (!_initialization.IsValid()) {
        // The task is kept, so the file is read and the loop started once however often this is
        // called.
        _initialization = ReadLocalEventAsync();
    }
    return _initialization;
}

engine::Task<void> TrackManager::ReadLocalEventAsync() {
    std::vector<EventRecord> records = co_await _store.ReadAsync();
    _events.insert(_events.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    AppLogger::Default().Verbose("local events: " + Describe(_events));
    // Not awaited, because the loop never returns and the initialization task would then never
    // complete.
    ReportAllAsync();
}

void TrackManager::AddEventAsync(std::string eventName, std::optional<JSON> ext) {
    AddEventTask(std::move(eventName), std::move(ext));
}

// The parameters are taken by value because the coroutine suspends during the save and may outlive
// the caller's arguments.
engine::Task<void> TrackManager::AddEventTask(std::string eventName, std::optional<JSON> ext) {
    AppLogger::Default().Verbose("try add event: " + eventName);
    std::optional<EventRecord> record = EventRecord::Create(eventName, std::move(ext));
    // The empty check must come first, since the other two read the record.
    if (!record || record->IsReported() || IsListed(*record)) {
        AppLogger::Default().Verbose(eventName + " already exists or reported, dont add");
        co_return;
    }
    AppLogger::Default().VerboseFormat("add {0}", *record);
    // Listed before the save suspends, so the same event added again during the write is already
    // found by IsListed.
    _events.push_back(std::move(*record));
    co_await _store.WriteAsync(_events);
    NotifyAvailableTasks();
}

bool TrackManager::IsListed(const EventRecord& record) const {
    return std::any_of(_events.begin(), _events.end(), [&](const EventRecord& listed) { return listed.Equals(record); });
}

void TrackManager::SetClientIP(std::string_view ip) {
    if (ip.empty()) {
        return;
    }
    _clientIP = ip;
    NotifyAvailableTasks();
}

void TrackManager::NotifyAvailableTasks() {
    // A retired service has its flag down and stops here. So does a second call before the loop
    // waits again, because the handle was taken out below; one handle is thus never completed
    // twice.
    if (_events.empty() || !_isWaitForHandler || !_waitHandle) {
        return;
    }
    // The loop resumes inside SetResult and may wait again at once; the
    // completed handle must stay alive until SetResult returns.
    const engine::TaskCompletionSource<void> wake = *std::exchange(_waitHandle, std::nullopt);
    wake.SetResult();
}

engine::Task<void> TrackManager::ReportAllAsync() {
    for (std::int64_t pass = 1;; ++pass) {
        AppLogger::Default().VerboseFormat("start track report task: {0}, event count: {1}, reportable: {2}", pass,
                                           _events.size(), IsReportable());
        // No vendor takes a record yet, so a pass leaves nothing pending and
        // the loop sleeps until an event or a client address arrives.
        AppLogger::Default().Verbose("wait for available report events");
        co_await WaitForAvailableTasks();
        AppLogger::Default().Verbose("schedule next report tasks");
    }
}

engine::Task<void> TrackManager::WaitForAvailableTasks() {
    // Each wait needs a fresh source, as a completed one cannot be waited on again. Handle and
    // flag are both set before suspending, so a waker finds them ready.
    _waitHandle.emplace();
    _isWaitForHandler = true;
    co_await _waitHandle->GetTask();
    _isWaitForHandler = false;
}

bool TrackManager::IsReportable() {
    return AppInstance::IsPrivacyAgree() && !BridgeUtils::Oaid().empty() && !BridgeUtils::AndroidId().empty();
}

std::string TrackManager::CacheFile() { return AppInstance::DataDir() + "/" + DataLayout::APP_TRACK_FILE; }

std::int64_t TrackManager::AppFirstStartTime() {
    std::int64_t first = AppPrefs::GetLong(APP_FIRST_STARTUP_TIME_KEY, 0);
    // 0 is the default for a missing value, so anything not positive counts as no first start
    // stored yet.
    if (first <= 0) {
        first = AppInstance::CurrentTimestamp();
        AppPrefs::PutLong(APP_FIRST_STARTUP_TIME_KEY, first);
    }
    return first;
}

std::int32_t TrackManager::GetRetentionDay() {
    const std::int64_t first = AppFirstStartTime();
    const std::int64_t now = AppInstance::CurrentTimestamp();
    // The clock may have been set back to before the first start; no day can be given then.
    if (first < 1 || now < first) {
        return -1;
    }
    // A first start on the 10th at 23:50 gives 1 on the 11th at 00:10 and 6 on the 16th; the 17th
    // gives 7, which is out of range and becomes -1.
    const std::int64_t days = LocalDayNumber(now) - LocalDayNumber(first);
    return days >= 1 && days <= LAST_RETENTION_DAY ? static_cast<std::int32_t>(days) : -1;
}

}  // namespace ktplox
