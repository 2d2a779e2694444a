/*
 * Checks which usage events TrackManager records, how it stores them in its cache file and what
 * wakes its report loop. The fixture fixes the time zone and replaces the app's clock, so tests
 * can step over midnight at will. Adding an event is asynchronous: tests wait for the file to
 * reach the expected length before they look at the list. Stored preferences also steer the
 * outcome, since they hold the first start time and a flag for events already handled.
 */
#include "app/track/TrackManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/AppPrefs.h"
#include "appsupport/AppTestFixture.h"
#include "support/ScopedEnvironment.h"
#include "engine/core/Application.h"
#include "engine/io/Files.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono;

// Unix seconds of a wall-clock time in the test's zone, UTC+8 without daylight saving.
std::int64_t Local(int y, unsigned m, unsigned d, int hour, int minute) {
    // Treats the date as UTC and takes the 8 hours off: 23:59 on March 10 becomes 15:59 UTC the
    // same day. An hour below 8 gives a negative offset, which correctly lands on the previous UTC
    // day.
    const sys_days date{year(y) / month(m) / day(d)};
    return duration_cast<seconds>(date.time_since_epoch()).count() + (hour - 8) * 3600 + minute * 60;
}

// Starts each test one minute before local midnight, on the device platform.
class TrackManagerTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        // POSIX counts offsets west of Greenwich, so "CST-8" means UTC+8. The C library picks the
        // change up through tzset.
        environment.Set("TZ", "CST-8");
        ::tzset();
        engine::Application::SetPlatform(engine::RuntimePlatform::Device);
        AppTestFixture::SetUp();
        SetNow(Local(2024, 3, 10, 23, 59));
    }

    void SetNow(std::int64_t unixSeconds) {
        // The app's clock runs in milliseconds, while Local gives seconds.
        _now = unixSeconds * 1000;
        // The lambda reads _now through this, so the clock must not be asked after the fixture is
        // gone.
        AppInstance::SetClock([this] { return _now; });
    }

    // Joins name and day, as in "Retention-1", so one string shows both.
    static std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (const auto& record : TrackManager::Manager().Events()) {
            names.push_back(record.eventName + "-" + std::to_string(record.day));
        }
        return names;
    }

    // A missing file gives a null JSON value, which WaitForFile tells from an empty array by its
    // type check.
    static JSON FileList() {
        const auto text = engine::Files::ReadText(TrackManager::CacheFile());
        return text ? JSON::parse(*text) : JSON();
    }

    // Waits until the file lists count records.
    bool WaitForFile(std::size_t count) {
        // The file is parsed again on each poll; the type check guards against a null value, whose
        // size is 0 as well.
        return loop.RunUntil([&] { return FileList().is_array() && FileList().size() == count; }, ANSWER_WAIT, 0.0);
    }

    void Initialize() { Value(TrackManager::Manager().InitializeAsync()); }

    engine::testing::ScopedEnvironment environment;
    std::int64_t _now = 0;
};

TEST_F(TrackManagerTest, TheFirstStartRecordsActivationAndFixesTheFirstStartTime) {
    Initialize();
    TrackManager& manager = TrackManager::Manager();
    manager.AddEventAsync(TrackManager::APP_TRACK_EVENT_ACTIVE);
    // On the day of the first start there is no retention day, so this adds nothing and the file
    // stays at one record.
    manager.AddEventAsync(TrackManager::APP_TRACK_EVENT_RETENTION);
    ASSERT_TRUE(WaitForFile(1));
    EXPECT_THAT(Listed(), ElementsAre("Active-0"));
    // The first start time is kept in seconds, the event's time in milliseconds.
    EXPECT_EQ(AppPrefs::GetLong(TrackManager::APP_FIRST_STARTUP_TIME_KEY, 0), Local(2024, 3, 10, 23, 59));
    EXPECT_EQ(FileList(), JSON::parse(R"([{"event": "Active", "time": )" + std::to_string(_now) + R"(, "day": 0}])"));
    // The bracket is at index 0, so an indented first element puts the line break at index 1.
    EXPECT_EQ(engine::Files::ReadText(TrackManager::CacheFile()).value_or("").find("\n  {"), 1u)
        << "written indented";

    // Later that evening and a minute after midnight.
    manager.AddEventAsync(TrackManager::APP_TRACK_EVENT_ACTIVE);
    // One minute later, but a new calendar date, so the retention day is 1. Of the four adds
    // around this step, the repeated Active and the second Retention are dropped, which leaves
    // three records.
    SetNow(Local(2024, 3, 11, 0, 0));
    manager.AddEventAsync(TrackManager::APP_TRACK_EVENT_RETENTION);
    manager.AddEventAsync(TrackManager::APP_TRACK_EVENT_RETENTION);
    manager.AddEventAsync(TrackManager::APP_TRACK_EVENT_USER_REGISTER);
    ASSERT_TRUE(WaitForFile(3));
    EXPECT_THAT(Listed(), ElementsAre("Active-0", "Retention-1", "UserRegister-0"));
}

TEST_F(TrackManagerTest, RetentionDaysCountLocalCalendarDates) {
    AppPrefs::PutLong(TrackManager::APP_FIRST_STARTUP_TIME_KEY, Local(2024, 3, 10, 23, 59));
    // Dates count, not elapsed hours: two minutes across midnight give 1, and just under 48 hours
    // give 2. Days 1 to 6 are reported; the same day and the seventh day give -1.
    const std::pair<std::int64_t, std::int32_t> cases[] = {
        {Local(2024, 3, 10, 23, 59), -1}, {Local(2024, 3, 10, 0, 1), -1},  {Local(2024, 3, 11, 0, 1), 1},
        {Local(2024, 3, 12, 23, 58), 2},  {Local(2024, 3, 16, 12, 0), 6},  {Local(2024, 3, 17, 0, 0), -1},
        {Local(2024, 3, 10, 23, 58), -1},
    };
    for (const auto& [now, expected] : cases) {
        SCOPED_TRACE(now);
        SetNow(now);
        EXPECT_EQ(TrackManager::GetRetentionDay(), expected);
    }
}

TEST_F(TrackManagerTest, HandledEventsAreNotRecordedAgain) {
    // A flag of 1 marks an event as handled. The value 2 does not, so UserRegister is still
    // recorded. PayOpportunity is looked up under its report name, "Pay".
    AppPrefs::PutInt("AppTrack-Active-0", 1);
    AppPrefs::PutInt("AppTrack-Pay-0", 1);
    AppPrefs::PutInt("AppTrack-UserRegister-0", 2);
    Initialize();
    TrackManager& manager = TrackManager::Manager();
    manager.AddEventAsync(TrackManager::APP_TRACK_EVENT_ACTIVE);
    manager.AddEventAsync(TrackManager::APP_TRACK_EVENT_PAY_OPPORTUNITY);
    manager.AddEventAsync(TrackManager::APP_TRACK_EVENT_USER_REGISTER);
    ASSERT_TRUE(WaitForFile(1));
    EXPECT_THAT(Listed(), ElementsAre("UserRegister-0"));
}

TEST_F(TrackManagerTest, RecordsKnowTheirFlagAndText) {
    const TrackManager::EventRecord opportunity("PayOpportunity", 5, 0);
    EXPECT_EQ(opportunity.ReportEventName(), "Pay");
    EXPECT_EQ(opportunity.KeyName(), "AppTrack-Pay-0");
    EXPECT_FALSE(opportunity.IsReported());
    // The flag lives in the preferences under KeyName, not in the record, so a const record can be
    // marked.
    opportunity.MarkReportFinish();
    EXPECT_TRUE(opportunity.IsReported());
    EXPECT_EQ(AppPrefs::GetInt("AppTrack-Pay-0", 0), 1);

    const TrackManager::EventRecord retention("Retention", 1700000000123, 3, JSON{{"k", "v"}});
    EXPECT_EQ(retention.KeyName(), "AppTrack-Retention-3");
    EXPECT_EQ(retention.ToString(), R"(EventRecord(event=Retention, time=1700000000123, day=3, ext={"k":"v"}))");
    EXPECT_EQ(opportunity.ToString(), "EventRecord(event=PayOpportunity, time=5, day=0, ext=none)");
    // Time and ext differ here without mattering; in the next line the day alone makes the records
    // unequal.
    EXPECT_TRUE(retention.Equals(TrackManager::EventRecord("Retention", 9, 3)));
    EXPECT_FALSE(retention.Equals(TrackManager::EventRecord("Retention", 1700000000123, 4, JSON{{"k", "v"}})));
    // Writing to JSON and reading back must keep name, time, day and ext.
    EXPECT_EQ(TrackManager::EventRecord(retention.JsonObject()).ToString(), retention.ToString());
}

TEST_F(TrackManagerTest, RecordsOfTheFileThatDoNotConvertAreDroppedAlone) {
    // The second record lacks its day and the third has a null ext, so both are dropped. The first
    // shows that ext may be absent.
    engine::Files::WriteText(TrackManager::CacheFile(), R"([{"event": "Active", "time": 1, "day": 0},
                                                           {"event": "Retention", "time": 2},
                                                           {"event": "Retention", "time": 3, "day": 2, "ext": null},
                                                           {"event": "Retention", "time": 4, "day": 3, "ext": {"a": 1}}])");
    Initialize();
    EXPECT_THAT(Listed(), ElementsAre("Active-0", "Retention-3"));
    // Index 1 is the fourth record of the file, moved up by the two dropped ones.
    EXPECT_EQ(TrackManager::Manager().Events()[1].ext, JSON({{"a", 1}}));
}

TEST_F(TrackManagerTest, AFileWithANonObjectElementGivesNoEvents) {
    // Unlike a record with a bad field, an element that is no object discards the whole list,
    // including the valid Active before it.
    engine::Files::WriteText(TrackManager::CacheFile(), R"([{"event": "Active", "time": 1, "day": 0}, 7])");
    Initialize();
    EXPECT_TRUE(TrackManager::Manager().Events().empty());
}

TEST_F(TrackManagerTest, AFileThatIsNoArrayGivesNoEventsAndIsRewrittenAtTheNextAdd) {
    engine::Files::WriteText(TrackManager::CacheFile(), R"({"event": "Active"})");
    Initialize();
    EXPECT_TRUE(TrackManager::Manager().Events().empty());
    // The unusable content is replaced by a new array, not appended to.
    TrackManager::Manager().AddEventAsync(TrackManager::APP_TRACK_EVENT_USER_REGISTER);
    ASSERT_TRUE(WaitForFile(1));
    EXPECT_EQ(FileList()[0]["event"], "UserRegister");
}

TEST_F(TrackManagerTest, TheReportLoopSleepsUntilAnEventOrAnAddressWakesIt) {
    // Switched on before initialising, so the loop's first lines are in the log.
    AppLogger::Default().SetLogEnable(true);
    Initialize();
    TrackManager& manager = TrackManager::Manager();
    EXPECT_THAT(LoggedText(), HasSubstr("start track report task: 1, event count: 0, reportable: False"));
    EXPECT_THAT(LoggedText(), HasSubstr("wait for available report events"));

    manager.SetClientIP("10.0.0.8");  // nothing listed: the loop sleeps on
    EXPECT_EQ(manager.ClientIP(), "10.0.0.8");
    EXPECT_THAT(LoggedText(), ::testing::Not(HasSubstr("schedule next report tasks")));

    // An event wakes the loop, which starts its second round; the address set earlier had not done
    // so while the list was empty.
    manager.AddEventAsync(TrackManager::APP_TRACK_EVENT_ACTIVE);
    ASSERT_TRUE(loop.RunUntil([&] { return LoggedText().find("start track report task: 2") != std::string::npos; },
                              ANSWER_WAIT, 0.0));
    EXPECT_THAT(LoggedText(), HasSubstr("schedule next report tasks"));

    // An empty address is ignored and the known one stays.
    manager.SetClientIP("");
    EXPECT_EQ(manager.ClientIP(), "10.0.0.8");
    manager.SetClientIP("10.0.0.9");
    // Read without running the loop: a new address starts the third round within the call, now
    // that an event is listed.
    EXPECT_THAT(LoggedText(), HasSubstr("start track report task: 3, event count: 1"));
}

TEST_F(TrackManagerTest, DeviceIdsCountOnlyAfterConsent) {
    // Both ids are available from the start, so the first false result comes from the missing
    // consent.
    scriptedHost->SetText("getOAID", "oaid-1");
    scriptedHost->SetText("getAndroidId", "android-1");
    EXPECT_FALSE(TrackManager::IsReportable());
    // Consent is checked before the host is asked, so no id is read without it.
    EXPECT_EQ(scriptedHost->CountOf("getOAID"), 0u);
    AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
    EXPECT_TRUE(TrackManager::IsReportable());
}

}  // namespace
}  // namespace ktplox
