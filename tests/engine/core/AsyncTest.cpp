/*
 * Exercises coroutine tasks against a loop that the test steps by hand: delays on the loop's
 * clock, tasks bound to a component, work sent to a worker thread, and failures nobody awaits. A
 * coroutine starts without being awaited, so a test calls it first, then steps the loop and reads
 * the flags or journal entries it left behind. The coroutine lambdas are kept in named locals,
 * because captures live in the lambda object and not in the coroutine frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "Journal.h"
#include "engine/core/Application.h"
#include "engine/core/Delay.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/core/Workers.h"
#include "engine/core/testing/Loop.h"

namespace engine::coretest {
namespace {

using ::testing::ElementsAre;

class AsyncTest : public ::testing::Test {
protected:
    Journal journal;
    // Declared after the journal and so destroyed before it, which keeps the journal valid for
    // whatever the loop still tears down.
    testing::Loop loop;
};

TEST_F(AsyncTest, DelayCompletesOnTheManualClockOnly) {
    auto delay = Delay(100);
    // Three steps of 33 ms make 99 ms, one short of the delay. The 1 ms step then reaches exactly
    // 100, which already counts as due.
    loop.Step(3, 0.033);
    EXPECT_FALSE(delay.IsCompleted());
    loop.Step(1, 0.001);
    EXPECT_TRUE(delay.IsCompleted());
    EXPECT_EQ(Application::NowMilliseconds(), 100);
}

TEST_F(AsyncTest, DelaysFireInDueOrderBeforeUpdate) {
    struct Updater : Component {
        Journal* journal;
        void Update() override { journal->push_back("Update"); }
    };
    // The journal pointer has no initial value. It is set before the first step, which is the
    // earliest that Update can read it.
    Node::Create("Updater")->AddComponent<Updater>()->journal = &journal;
    auto wait = [&](std::int64_t ms, const char* name) -> Task<void> {
        co_await Delay(ms);
        journal.push_back(name);
    };
    auto later = wait(20, "later");
    auto sooner = wait(10, "sooner");
    auto alsoSooner = wait(10, "also sooner");
    // One frame of 500 ms passes all three due times, so the order can't come from separate
    // frames: 10 ms goes before 20 ms, and the two 10 ms waits keep the order they were started
    // in.
    loop.Step(1, 0.5);
    EXPECT_THAT(journal, ElementsAre("sooner", "also sooner", "later", "Update"));
}

TEST_F(AsyncTest, ZeroDelayCompletesAtOnce) { EXPECT_TRUE(Delay(0).IsCompleted()); }

TEST_F(AsyncTest, BoundTaskIsNotResumedAfterItsComponentIsDestroyed) {
    auto* host = Node::Create("Page")->AddComponent<Host>();
    bool resumed = false;
    auto body = [&]() -> Task<void> {
        co_await Delay(50);
        resumed = true;
    };
    auto task = host->StartTask(body());
    Destroy(host);
    // The next test finishes the same 50 ms delay in three steps, so the flag stays unset because
    // of the destruction and not for lack of time.
    loop.Step(3);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(task.IsCompleted());
}

TEST_F(AsyncTest, BoundTaskRunsWhileItsComponentLives) {
    auto* host = Node::Create("Page")->AddComponent<Host>();
    auto body = []() -> Task<int> {
        co_await Delay(50);
        co_return 3;
    };
    auto task = host->StartTask(body());
    loop.Step(3);
    // A fatal assertion, so that Result is not asked of an unfinished task.
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 3);
}

// Sets its flag when the coroutine frame holding it is destroyed.
struct FrameGone {
    // Points outside the coroutine frame, at a flag that has to outlive it.
    bool* gone;
    ~FrameGone() { *gone = true; }
};

// What waits for a bound task that will never complete is destroyed with
// it, not left suspended for ever.
TEST_F(AsyncTest, AwaitersOfATaskDroppedWithItsComponentAreDestroyedToo) {
    auto* host = Node::Create("Page")->AddComponent<Host>();
    bool innerGone = false;
    bool outerGone = false;
    bool resumed = false;
    auto inner = [&]() -> Task<void> {
        FrameGone guard{&innerGone};
        co_await Delay(50);
    };
    auto outer = [&](Task<void> loading) -> Task<void> {
        FrameGone guard{&outerGone};
        co_await loading;
        resumed = true;
    };
    // Only the inner task is bound to the host. The outer one is tied to it by nothing but its
    // co_await, so its frame can go only as a consequence of the inner one's.
    auto task = outer(host->StartTask(inner()));
    Destroy(host);
    loop.Step(3);
    EXPECT_TRUE(innerGone);
    EXPECT_TRUE(outerGone);
    EXPECT_FALSE(resumed);
    // The handle outlives the frame it stood for, and a dropped task does not count as completed.
    EXPECT_FALSE(task.IsCompleted());
}

TEST_F(AsyncTest, ShuttingDownDestroysWhatWaitsForAPendingDelay) {
    bool innerGone = false;
    bool outerGone = false;
    bool resumed = false;
    auto inner = [&]() -> Task<void> {
        FrameGone guard{&innerGone};
        co_await Delay(1000);
    };
    auto outer = [&]() -> Task<void> {
        FrameGone guard{&outerGone};
        auto waiting = inner();
        co_await waiting;
        resumed = true;
    };
    auto task = outer();
    loop.Step(1);
    // Called while the flags are still in scope and the delay is pending, so the effect can be
    // checked before the fixture ends.
    Application::Shutdown();
    EXPECT_TRUE(innerGone);
    EXPECT_TRUE(outerGone);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(task.IsCompleted());
}

TEST_F(AsyncTest, RunOnWorkerRunsOffTheMainThreadAndResumesOnIt) {
    const auto mainThread = std::this_thread::get_id();
    std::thread::id workerThread;
    std::thread::id resumedOn;
    auto body = [&]() -> Task<int> {
        int value = co_await RunOnWorker([&] {
            // Written on the worker but read by the test only after the task has completed.
            workerThread = std::this_thread::get_id();
            return 6 * 7;
        });
        resumedOn = std::this_thread::get_id();
        co_return value;
    };
    auto task = body();
    // The worker takes real time that manual steps don't control, so the loop runs until the task
    // is done, for ten seconds at most.
    ASSERT_TRUE(loop.RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(10), 0));
    EXPECT_EQ(task.Result(), 42);
    EXPECT_NE(workerThread, mainThread);
    EXPECT_EQ(resumedOn, mainThread);
}

TEST_F(AsyncTest, RunOnWorkerCarriesTheExceptionToTheAwaiter) {
    auto task = RunOnWorker([]() -> void { throw std::runtime_error("worker failed"); });
    ASSERT_TRUE(loop.RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(10), 0));
    // A failed task still completes; the exception is kept and thrown when the result is asked
    // for.
    EXPECT_THROW(task.Result(), std::runtime_error);
}

TEST_F(AsyncTest, RunUntilGivesUpAtTheWallClockLimit) {
    EXPECT_FALSE(loop.RunUntil([] { return false; }, std::chrono::milliseconds(20)));
    // The loop went on running frames while it waited for the condition.
    EXPECT_GT(Time::frameCount(), 0);
}

TEST_F(AsyncTest, FailureOfAFireAndForgetTaskReachesTheLogHook) {
    LogCapture log;
    auto body = []() -> Task<void> {
        co_await Delay(10);
        throw std::runtime_error("dropped and failed");
    };
    // The returned task is discarded at once, so the coroutine has to finish its delay without a
    // handle. With no awaiter to receive the exception, it goes to the log.
    body();
    loop.Step();
    auto exceptions = log.Of(LogKind::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].message, "dropped and failed");
}

}  // namespace
}  // namespace engine::coretest
