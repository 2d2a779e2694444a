/*
 * Specifies the Task coroutine type: when it runs, on which thread it resumes, who receives its
 * result or exception, and when its frame is dropped. A task starts as soon as it is created and
 * suspends only on something unfinished, here usually a TaskCompletionSource that the test
 * completes by hand. Completion on the main thread resumes the awaiter directly, while completion
 * on another thread queues it until RunPending. Binding a task to an owner ties its continuation
 * to the lifetime of that owner.
 */
#include "engine/core/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace engine {
namespace {

class TaskTest : public ::testing::Test {
protected:
    // Makes the test's thread the main thread, which decides whether a completion resumes its
    // awaiter at once or goes through the queue.
    void SetUp() override { MainThread::BindToCurrentThread(); }
    // Runs whatever is still queued, so that no continuation is carried over into the next test.
    void TearDown() override { MainThread::RunPending(); }
};

// Takes the task by value, so the coroutine frame keeps it alive while suspended.
Task<int> Doubled(Task<int> source) {
    int value = co_await source;
    co_return value * 2;
}

// Coroutine lambdas keep their captures in the lambda object, so each one is
// held in a named variable that outlives the task.
Task<int> Failing() {
    throw std::runtime_error("boom");
    // Never reached, but it makes the function a coroutine. Without it the exception would be
    // thrown at the caller instead of being stored in the task.
    co_return 0;
}

TEST_F(TaskTest, StartsAtOnceAndCompletesSynchronouslyWithoutSuspension) {
    int steps = 0;
    auto body = [&]() -> Task<int> {
        ++steps;
        co_return 7;
    };
    auto task = body();
    EXPECT_EQ(steps, 1);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 7);
}

TEST_F(TaskTest, CompletionFromAnotherThreadResumesOnTheMainThreadQueue) {
    TaskCompletionSource<int> source;
    auto task = Doubled(source.GetTask());
    // After the join the result is set, yet the awaiter has only been queued. RunPending resumes
    // it on the main thread, and 21 becomes 42.
    std::thread([&] { source.SetResult(21); }).join();
    EXPECT_FALSE(task.IsCompleted());
    MainThread::RunPending();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 42);
}

TEST_F(TaskTest, CompletionOnTheMainThreadResumesAtOnce) {
    TaskCompletionSource<int> source;
    auto task = Doubled(source.GetTask());
    source.SetResult(5);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 10);
}

TEST_F(TaskTest, ExceptionReachesTheAwaiter) {
    std::string caught;
    auto body = [&]() -> Task<void> {
        try {
            co_await Failing();
        } catch (const std::exception& e) {
            caught = e.what();
        }
    };
    auto task = body();
    EXPECT_TRUE(task.IsCompleted());
    // The failure was caught inside the body, so the awaiting task itself counts as successful.
    EXPECT_FALSE(task.IsFaulted());
    EXPECT_EQ(caught, "boom");
}

TEST_F(TaskTest, EveryAwaiterOfOneTaskReceivesTheResult) {
    TaskCompletionSource<std::string> source;
    auto shared = source.GetTask();
    // These lambdas may be temporaries because they capture nothing: the task is a parameter and
    // is copied into the coroutine frame. The co_await binds tighter than the plus, so the suffix
    // is added to the result.
    auto first = [](Task<std::string> t) -> Task<std::string> { co_return co_await t + "1"; }(shared);
    auto second = [](Task<std::string> t) -> Task<std::string> { co_return co_await t + "2"; }(shared);
    source.SetResult("x");
    EXPECT_EQ(first.Result(), "x1");
    EXPECT_EQ(second.Result(), "x2");
}

// Counts its copies, so a test sees whether a result was moved or copied.
struct CopyCounted {
    int* copies;
    explicit CopyCounted(int* counter) : copies(counter) {}
    CopyCounted(const CopyCounted& other) : copies(other.copies) { ++*copies; }
    // Moves are not counted. The default move merely copies the pointer, so it is non-null in the
    // new object too.
    CopyCounted(CopyCounted&&) noexcept = default;
};

Task<bool> TakeResult(Task<CopyCounted> task) {
    // Moving gives up the coroutine's own hold on the task, so that the result can be moved out if
    // nobody else holds it.
    CopyCounted value = co_await std::move(task);
    co_return value.copies != nullptr;
}

TEST_F(TaskTest, TheOnlyAwaiterOfAResultTakesItAndAnotherHolderKeepsItsCopy) {
    int copies = 0;
    TaskCompletionSource<CopyCounted> source;
    // The temporary task goes straight to the coroutine and no other handle to it remains, so the
    // count stays at 0.
    auto sole = TakeResult(source.GetTask());
    source.SetResult(CopyCounted(&copies));
    ASSERT_TRUE(sole.Result());
    EXPECT_EQ(copies, 0);

    TaskCompletionSource<CopyCounted> sharedSource;
    // A second handle to the same task. The awaiter then has to copy, which raises the count from
    // 0 to 1, and the result is still there for kept.
    auto kept = sharedSource.GetTask();
    auto copied = TakeResult(kept);
    sharedSource.SetResult(CopyCounted(&copies));
    ASSERT_TRUE(copied.Result());
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(kept.Result().copies, &copies);
}

TEST_F(TaskTest, UnobservedFailureOfADroppedTaskReachesTheLogHook) {
    std::string logged;
    auto subscription = Log::MessageReceived().Add([&](LogKind kind, const std::string& message, const std::string&) {
        if (kind == LogKind::Exception) {
            logged = message;
        }
    });
    { auto dropped = Failing(); }
    // The handler refers to the local string, so it is removed before that goes out of scope.
    Log::MessageReceived().Remove(subscription);
    EXPECT_EQ(logged, "boom");
}

TEST_F(TaskTest, ObservedFailureIsNotReported) {
    int reports = 0;
    auto subscription = Log::MessageReceived().Add([&](LogKind, const std::string&, const std::string&) { ++reports; });
    {
        auto task = Failing();
        EXPECT_TRUE(task.IsFaulted());
        // Asking for the result counts as seeing the failure, so dropping the task afterwards logs
        // nothing.
        EXPECT_THROW(task.Result(), std::runtime_error);
    }
    Log::MessageReceived().Remove(subscription);
    EXPECT_EQ(reports, 0);
}

TEST_F(TaskTest, BoundTaskIsNotResumedOnceItsOwnerIsGone) {
    TaskCompletionSource<void> gate;
    bool resumed = false;
    // Only the lifetime of the object matters, not its value.
    auto owner = std::make_shared<int>(0);
    auto body = [&]() -> Task<void> {
        co_await gate.GetTask();
        resumed = true;
    };
    auto task = body();
    task.BindTo(owner);
    owner.reset();
    // The gate opens after the owner is gone, so the suspended body is not continued. The task
    // stays incomplete and doesn't turn into a failed one.
    gate.SetResult();
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(task.IsCompleted());
}

TEST_F(TaskTest, ATaskAwaitingADroppedTaskGoesWithItWhenItsOwnerIsGoneToo) {
    TaskCompletionSource<void> gate;
    auto innerOwner = std::make_shared<int>(0);
    auto outerOwner = std::make_shared<int>(0);
    auto inner = [&]() -> Task<void> { co_await gate.GetTask(); };
    // Sets the flag when its frame is destroyed.
    struct Guard {
        bool* destroyed;
        ~Guard() { *destroyed = true; }
    };
    bool outerDestroyed = false;
    auto outer = [&](Task<void> awaited) -> Task<void> {
        Guard guard{&outerDestroyed};
        co_await awaited;
    };
    auto innerTask = inner();
    innerTask.BindTo(innerOwner);
    // The frame of the outer task now holds a copy of the inner task and is suspended on it.
    auto outerTask = outer(innerTask);
    outerTask.BindTo(outerOwner);
    innerOwner.reset();
    outerOwner.reset();
    // With both owners gone, neither body is resumed. The outer frame must still be destroyed,
    // although outerTask is a live handle, so that its locals are released.
    gate.SetResult();
    EXPECT_TRUE(outerDestroyed);
    EXPECT_FALSE(outerTask.IsCompleted());
}

TEST_F(TaskTest, BoundTaskWithLiveOwnerRuns) {
    TaskCompletionSource<void> gate;
    bool resumed = false;
    auto owner = std::make_shared<int>(0);
    auto body = [&]() -> Task<void> {
        co_await gate.GetTask();
        resumed = true;
    };
    auto task = body();
    task.BindTo(owner);
    gate.SetResult();
    EXPECT_TRUE(resumed);
}

TEST_F(TaskTest, OnlyTheFirstOutcomeOfACompletionSourceCounts) {
    TaskCompletionSource<int> source;
    source.SetResult(1);
    source.SetResult(2);
    source.SetException(std::make_exception_ptr(std::runtime_error("late")));
    // The first result wins over both the later value and the later exception. A task requested
    // after completion still gets it.
    EXPECT_EQ(source.GetTask().Result(), 1);
}

}  // namespace
}  // namespace engine
