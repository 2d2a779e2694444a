/*
 * Checks which phone numbers are accepted and how the wait between two verification codes counts
 * down. Time is handed to Step() as seconds, so no clock is involved, and the callback counts the
 * refreshes of the display.
 */
#include "app/account/VerifyCodeCountdown.h"

#include <gtest/gtest.h>

#include <string>

#include "app/account/PhoneNumber.h"
#include "app/account/UserLoginPageController.h"

namespace ktplox {
namespace {

TEST(PhoneNumberTest, ElevenAsciiDigitsAndNothingElse) {
    struct Case {
        const char* text;
        bool valid;
    };
    for (const Case& c : {Case{"13912345678", true}, Case{"1391234567", false}, Case{"139123456789", false},
                          Case{"1391234567a", false}, Case{"", false}, Case{" 3912345678", false},
                          // full-width digits: eleven characters, none the server takes
                          Case{"１３９１２３４５６７８", false}, Case{"１３９１２３４", false}}) {
        EXPECT_EQ(PhoneNumber::IsValid(c.text), c.valid) << c.text;
        // The login page must agree with PhoneNumber on every text.
        EXPECT_EQ(UserLoginPageController::IsValidPhone(c.text), c.valid) << c.text;
    }
}

TEST(VerifyCodeCountdownTest, SecondsRoundToTheNearestHalvesToEven) {
    struct Case {
        float elapsed;
        int seconds;
        bool counting;
    };
    // Of 60 seconds, 57.5 elapsed leave 2.5, shown as 2, while 56.5 leave 3.5, shown as 4.
    // Counting goes on at exactly 1 second left and has ended at 0.75, though that still rounds to
    // 1.
    for (const Case& c : {Case{0.0f, 60, true}, Case{57.5f, 2, true}, Case{56.5f, 4, true}, Case{58.5f, 2, true},
                          Case{59.0f, 1, true}, Case{59.25f, 1, false}, Case{59.5f, 0, false}}) {
        VerifyCodeCountdown countdown;
        countdown.Start();
        int refreshes = 0;
        countdown.Step(c.elapsed, [&] { ++refreshes; });
        EXPECT_EQ(countdown.Seconds(), c.seconds) << c.elapsed;
        EXPECT_EQ(countdown.IsCounting(), c.counting) << c.elapsed;
    }
}

TEST(VerifyCodeCountdownTest, AFrameThatEndsTheCountRefreshesOnceMore) {
    VerifyCodeCountdown countdown;
    countdown.Start();
    countdown.Step(58.8f, [] {});  // 1.2 s left
    std::vector<bool> countingAtRefresh;
    // The step outlasts the 1.2 seconds left. The callback runs once while still counting and once
    // after the end, so the display can leave its waiting state.
    countdown.Step(1.5f, [&] { countingAtRefresh.push_back(countdown.IsCounting()); });
    EXPECT_EQ(countingAtRefresh, (std::vector<bool>{true, false}));

    // Over: no more refreshes.
    int refreshes = 0;
    countdown.Step(0.1f, [&] { ++refreshes; });
    EXPECT_EQ(refreshes, 0);
}

TEST(VerifyCodeCountdownTest, AStopEndsTheWaitAtOnce) {
    VerifyCodeCountdown countdown;
    countdown.Start();
    countdown.Stop();
    EXPECT_FALSE(countdown.IsCounting());
    EXPECT_EQ(countdown.WaitSeconds(), 0.0f);
}

}  // namespace
}  // namespace ktplox
