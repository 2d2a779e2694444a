/*
 * Checks how Event and Func call their listeners: in the order added, past a listener that throws,
 * and with changes to the list made during a call. Func also returns a value, taken from the last
 * listener that gave one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "Journal.h"
#include "engine/core/Event.h"
#include "engine/core/Func.h"

namespace engine::coretest {
namespace {

using ::testing::ElementsAre;

TEST(EventTest, ThrowingListenerIsLoggedAndTheOthersStillRun) {
    LogCapture log;
    Event<int> event;
    Journal journal;
    event.Add([&](int value) { journal.push_back("first " + std::to_string(value)); });
    event.Add([](int) { throw std::runtime_error("listener failed"); });
    event.Add([&](int value) { journal.push_back("third " + std::to_string(value)); });
    event.Invoke(1);
    EXPECT_THAT(journal, ElementsAre("first 1", "third 1"));
    ASSERT_EQ(log.Of(LogKind::Exception).size(), 1u);
    EXPECT_EQ(log.Of(LogKind::Exception)[0].message, "listener failed");
}

TEST(EventTest, ListenerRemovedDuringInvokeStillRunsThatOnce) {
    Event<> event;
    int second = 0;
    Event<>::Subscription secondId = 0;
    // Captured by reference, because the id is known only after the next Add. The second Invoke
    // removes an id that is already gone.
    event.Add([&] { event.Remove(secondId); });
    secondId = event.Add([&] { ++second; });
    event.Invoke();
    event.Invoke();
    // The first Invoke still reaches the listener removed midway, and the second doesn't, so the
    // count stops at 1.
    EXPECT_EQ(second, 1);
}

TEST(EventTest, InvokeOnceForgetsItsListenersButKeepsOnesAddedDuringTheCall) {
    Event<int> event;
    Journal journal;
    event.Add([&](int value) {
        journal.push_back("first " + std::to_string(value));
        event.Add([&](int next) { journal.push_back("added " + std::to_string(next)); });
    });
    event.InvokeOnce(1);
    event.InvokeOnce(2);
    event.InvokeOnce(3);
    // The listener added during call 1 waits for call 2 and is then forgotten, so call 3 finds
    // nobody.
    EXPECT_THAT(journal, ElementsAre("first 1", "added 2"));
}

TEST(FuncTest, AnswersWithTheLastListenersResult) {
    Func<bool> func;
    EXPECT_EQ(func.Invoke(), std::nullopt);
    func.Add([] { return true; });
    func.Add([] { return false; });
    // An empty optional does not equal false, so this proves a real answer, the second listener's.
    EXPECT_EQ(func.Invoke(), false);
}

TEST(FuncTest, ThrowingLastListenerLeavesTheAnswerBeforeIt) {
    LogCapture log;
    Func<int, int> func;
    func.Add([](int x) { return x * 2; });
    func.Add([](int) -> int { throw std::runtime_error("no answer"); });
    // The first listener gives 4 * 2 = 8, and the one that throws doesn't replace it.
    EXPECT_EQ(func.Invoke(4), 8);
    EXPECT_EQ(log.Of(LogKind::Exception).size(), 1u);
}

}  // namespace
}  // namespace engine::coretest
