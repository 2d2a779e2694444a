/*
 * Pins down when a routine, a coroutine run by a component on a node, starts, resumes and ends. A
 * test hands a coroutine to StartRoutine, advances simulated frames with the loop, and then
 * compares a journal, a counter or a frame number with the expected one. Frames pass only inside
 * Step, so anything seen before the first Step happened during the start itself. The coroutine
 * bodies reach the test's locals by reference, so those locals and the lambdas must stay alive for
 * as long as a routine may still resume.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "Journal.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/testing/Loop.h"

namespace engine::coretest {
namespace {

using ::testing::ElementsAre;

// Gives each test its own loop and one active node with a Host component to start routines on.
class RoutineTest : public ::testing::Test {
protected:
    Journal journal;
    // Must stay above node and host: members are initialised in declaration order, so the nodes
    // are created while this loop already exists.
    testing::Loop loop;
    Node* node = Node::Create("Node");
    Host* host = node->AddComponent<Host>();
};

// Counts the frames a routine is resumed in, forever.
Routine EveryFrame(int& frames) {
    // Has no exit of its own, so a routine made from it ends only when something stops it. The
    // counter is held by reference and has to outlive the routine.
    while (true) {
        co_await NextFrame();
        ++frames;
    }
}

// Sets the flag when its frame is destroyed, so a test sees the routine end.
struct Guard {
    // Refers to a local of the test, which must still exist when the coroutine frame is destroyed.
    bool& destroyed;
    ~Guard() { destroyed = true; }
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWait) {
    // The captures live in the lambda object, not in the coroutine frame. The lambda therefore
    // needs a name: calling a temporary one would leave the routine with dangling captures after
    // its first wait.
    auto body = [&]() -> Routine {
        journal.push_back("before");
        co_await NextFrame();
        journal.push_back("after");
    };
    auto handle = host->StartRoutine(body());
    EXPECT_THAT(journal, ElementsAre("before"));
    EXPECT_TRUE(handle.IsRunning());
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("before", "after"));
    EXPECT_FALSE(handle.IsRunning());
}

struct WaitCase {
    const char* name;
    // Makes the wait on demand, so that it is created inside the running routine and not when the
    // test cases are registered.
    std::function<detail::Wait()> wait;
    int resumedInFrame;  // frames of 0.1 s, routine started before the first (0: at once)
};

class RoutineWaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaitTest, ResumesInTheFrameItsWaitIsOver) {
    // No frame has the number -1, so a routine that never resumed can't be mistaken for one that
    // went on at once in frame 0.
    int resumedAt = -1;
    auto body = [&]() -> Routine {
        co_await GetParam().wait();
        resumedAt = Time::frameCount();
    };
    host->StartRoutine(body());
    // Twenty frames are two simulated seconds, well past the longest wait in the table, which ends
    // in frame 5.
    loop.Step(20, 0.1);
    EXPECT_EQ(resumedAt, GetParam().resumedInFrame);
}

// With frames of 0.1 s, a wait of 0.5 s is over in frame 5. A condition is asked as soon as it is
// awaited: if it already lets the routine go on, there is no suspension and the frame is still 0.
// A wait of zero seconds differs, as it costs one frame just like NextFrame.
INSTANTIATE_TEST_SUITE_P(
    EachWait, RoutineWaitTest,
    ::testing::Values(WaitCase{"NextFrame", [] { return NextFrame(); }, 1},
                      WaitCase{"Seconds", [] { return Seconds(0.5f); }, 5},
                      WaitCase{"ZeroSecondsStillWaitsAFrame", [] { return Seconds(0); }, 1},
                      WaitCase{"SecondsRealtime", [] { return SecondsRealtime(0.5f); }, 5},
                      WaitCase{"Until", [] { return Until([] { return Time::frameCount() >= 3; }); }, 3},
                      WaitCase{"UntilAlreadyTrueGoesOnAtOnce", [] { return Until([] { return true; }); }, 0},
                      WaitCase{"While", [] { return While([] { return Time::frameCount() < 4; }); }, 4},
                      WaitCase{"WhileAlreadyFalseGoesOnAtOnce", [] { return While([] { return false; }); }, 0},
                      WaitCase{"EndOfFrame", [] { return EndOfFrame(); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, SecondsFollowScaledTimeAndSecondsRealtimeDoNot) {
    int scaledAt = 0;
    int realtimeAt = 0;
    auto scaled = [&]() -> Routine {
        co_await Seconds(0.5f);
        scaledAt = Time::frameCount();
    };
    auto realtime = [&]() -> Routine {
        co_await SecondsRealtime(0.5f);
        realtimeAt = Time::frameCount();
    };
    // At half speed a frame of 0.1 s adds only 0.05 s of scaled time, so 0.5 s takes 10 frames.
    // The realtime wait ignores the scale and takes 5.
    Time::SetTimeScale(0.5f);
    host->StartRoutine(scaled());
    host->StartRoutine(realtime());
    loop.Step(20, 0.1);
    EXPECT_EQ(scaledAt, 10);
    EXPECT_EQ(realtimeAt, 5);
}

// All three entries come from a single Step: the routine starts in Update and runs to its wait,
// LateUpdate follows, and only then does the same frame resume it.
TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdate) {
    struct Starter : Component {
        Journal* journal;
        void Update() override {
            // Starts the routine once, in the first frame, although Update runs in every frame.
            if (Time::frameCount() == 1) {
                StartRoutine(Body());
            }
        }
        void LateUpdate() override { journal->push_back("LateUpdate"); }
        Routine Body() {
            journal->push_back("started");
            co_await EndOfFrame();
            journal->push_back("end of frame");
        }
    };
    // The pointer has to be set before the first Step, because Update, LateUpdate and the routine
    // use it without a check.
    Node::Create("Starter")->AddComponent<Starter>()->journal = &journal;
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("started", "LateUpdate", "end of frame"));
}

// The start happens while frame 1 is still being processed. Its NextFrame must not be satisfied by
// that same frame, so the expected number is 2, whereas a routine started before the first frame
// resumes in frame 1.
TEST_F(RoutineTest, RoutineStartedDuringUpdateResumesNoEarlierThanTheNextFrame) {
    struct Starter : Component {
        int resumedAt = 0;
        void Update() override {
            if (Time::frameCount() == 1) {
                StartRoutine(Body());
            }
        }
        Routine Body() {
            co_await NextFrame();
            resumedAt = Time::frameCount();
        }
    };
    auto* starter = Node::Create("Starter")->AddComponent<Starter>();
    loop.Step(3);
    EXPECT_EQ(starter->resumedAt, 2);
}

TEST_F(RoutineTest, StopsWhenItsNodeBecomesInactiveAndCanBeStartedAgain) {
    Node* child = Node::Create("Child", node);
    auto* childHost = child->AddComponent<Host>();
    int frames = 0;
    bool destroyed = false;
    auto body = [&]() -> Routine {
        // Sits in the outer frame while the counting happens in the nested routine. The flag
        // therefore shows that stopping also destroys the coroutine that was merely waiting for
        // the nested one.
        Guard guard{destroyed};
        co_await EveryFrame(frames);
    };
    auto handle = childHost->StartRoutine(body());
    loop.Step(2);
    ASSERT_EQ(frames, 2);

    node->SetActive(false);  // the parent: the child leaves the hierarchy's active part
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(destroyed);
    node->SetActive(true);
    // Activating the node again doesn't revive the stopped routine: two more frames pass and the
    // counter stays at 2.
    loop.Step(2);
    EXPECT_EQ(frames, 2);

    // A new start on the same component works and continues the same counter, so one frame takes
    // it from 2 to 3.
    handle = childHost->StartRoutine(EveryFrame(frames));
    EXPECT_TRUE(handle.IsRunning());
    loop.Step();
    EXPECT_EQ(frames, 3);
}

TEST_F(RoutineTest, StartOnAnInactiveNodeIsRefusedWithAnError) {
    // Created before the start, so that it is already listening when the refusal is logged.
    LogCapture log;
    node->SetActive(false);
    bool ran = false;
    auto body = [&]() -> Routine {
        ran = true;
        co_return;
    };
    // Calling body() only creates the coroutine. Its code is run by StartRoutine, which is why a
    // refused start leaves ran at false.
    auto handle = host->StartRoutine(body());
    EXPECT_FALSE(ran);
    EXPECT_FALSE(handle.IsRunning());
    auto errors = log.Of(LogKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The message has to contain the name of the node, so that the log tells which one was
    // inactive.
    EXPECT_THAT(errors[0].message, ::testing::HasSubstr("Node"));
}

// Whichever way the routine is stopped, the handle must report it at once, before another frame
// runs, and must remain usable after its component or node has been destroyed.
TEST_F(RoutineTest, StopsByHandleByStopAllAndByDestruction) {
    struct Case {
        const char* name;
        std::function<void(RoutineHandle&)> stop;
    };
    for (const Case& stopCase : {Case{"handle", [](RoutineHandle& handle) { handle.Stop(); }},
                                 Case{"StopAllRoutines", [this](RoutineHandle&) { host->StopAllRoutines(); }},
                                 Case{"component destroyed", [this](RoutineHandle&) { Destroy(host); }},
                                 Case{"node destroyed", [this](RoutineHandle&) { Destroy(node); }}}) {
        SCOPED_TRACE(stopCase.name);
        // The last two cases destroy what they work on, so each round starts with a new node and
        // host. The lambdas capture this and read the members when called, and so act on the
        // current pair.
        node = Node::Create("Node");
        host = node->AddComponent<Host>();
        int frames = 0;
        auto handle = host->StartRoutine(EveryFrame(frames));
        loop.Step();
        stopCase.stop(handle);
        EXPECT_FALSE(handle.IsRunning());
        loop.Step(2);
        // One frame ran before the stop and two after it. A count above 1 would mean that the
        // routine was still being resumed.
        EXPECT_EQ(frames, 1);
    }
}

TEST_F(RoutineTest, RoutineThatStopsItselfRunsNoFurtherThanItsNextWait) {
    auto body = [&]() -> Routine {
        co_await NextFrame();
        // Stops the routine from within its own step. The frame can't be destroyed while its code
        // is running, so the step goes on to the next co_await and the routine is not resumed
        // after that.
        node->SetActive(false);
        journal.push_back("rest of the step");
        co_await NextFrame();
        journal.push_back("next step");
    };
    auto handle = host->StartRoutine(body());
    loop.Step(3);
    EXPECT_THAT(journal, ElementsAre("rest of the step"));
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, AwaitedNestedRoutineRunsAtOnceAndTheAwaiterGoesOnWhenItEnds) {
    auto inner = [&]() -> Routine {
        journal.push_back("inner start");
        co_await NextFrame();
        journal.push_back("inner end");
    };
    auto outer = [&]() -> Routine {
        journal.push_back("outer start");
        // The nested coroutine runs up to its own first wait before control returns to the test.
        // When it ends in frame 1, the outer one continues in that same frame, without losing
        // another.
        co_await inner();
        journal.push_back("outer end");
    };
    host->StartRoutine(outer());
    EXPECT_THAT(journal, ElementsAre("outer start", "inner start"));
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("outer start", "inner start", "inner end", "outer end"));
}

TEST_F(RoutineTest, StoppingTheAwaiterStopsItsNestedRoutine) {
    int frames = 0;
    // Only the outer routine has a handle, so stopping it must also end the nested one that it is
    // suspended on. Otherwise the counter would reach 3.
    auto outer = [&]() -> Routine { co_await EveryFrame(frames); };
    auto handle = host->StartRoutine(outer());
    loop.Step();
    handle.Stop();
    loop.Step(2);
    EXPECT_EQ(frames, 1);
}

TEST_F(RoutineTest, AwaitingAHandleWaitsUntilThatRoutineIsStopped) {
    int frames = 0;
    auto other = host->StartRoutine(EveryFrame(frames));
    bool resumed = false;
    auto waiter = [&]() -> Routine {
        // Waits for a routine that was started separately, unlike awaiting a nested one.
        // EveryFrame never finishes by itself, so only Stop can end this wait.
        co_await other;
        resumed = true;
    };
    host->StartRoutine(waiter());
    loop.Step(2);
    EXPECT_FALSE(resumed);
    other.Stop();
    loop.Step();
    EXPECT_TRUE(resumed);
}

TEST_F(RoutineTest, TaskAwaitedInARoutineIsPolledByTheFrameLoop) {
    TaskCompletionSource<int> source;
    int received = 0;
    auto body = [&]() -> Routine { received = co_await source.GetTask(); };
    auto handle = host->StartRoutine(body());
    loop.Step();
    // Completing the source between frames doesn't run the routine, even on the same thread. A
    // Task that awaits the source directly does go on at once there.
    source.SetResult(42);
    EXPECT_EQ(received, 0);  // resumed by the frame loop, not by the completion
    loop.Step();
    EXPECT_EQ(received, 42);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineAndReachesTheLogHook) {
    LogCapture log;
    auto body = [&]() -> Routine {
        co_await NextFrame();
        // Thrown while the loop is resuming the routine in frame 1. The exception must not leave
        // Step; it ends the routine and shows up as one log entry that carries its what() text.
        throw std::runtime_error("routine failed");
    };
    auto handle = host->StartRoutine(body());
    loop.Step();
    EXPECT_FALSE(handle.IsRunning());
    auto exceptions = log.Of(LogKind::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].message, "routine failed");
    EXPECT_THAT(exceptions[0].stack, ::testing::HasSubstr("routine of"));
}

TEST_F(RoutineTest, ThrowingWaitPredicateStopsTheRoutine) {
    LogCapture log;
    bool resumed = false;
    auto body = [&]() -> Routine {
        // The predicate is first asked at the start, in frame 0, where it returns false so that
        // the routine really suspends. The throw then comes from the frame loop asking again in
        // frame 1. The second frame shows that it isn't asked once more, as there is just one log
        // entry.
        co_await Until([]() -> bool {
            if (Time::frameCount() > 0) {
                throw std::runtime_error("bad predicate");
            }
            return false;
        });
        resumed = true;
    };
    auto handle = host->StartRoutine(body());
    loop.Step(2);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(log.Of(LogKind::Exception).size(), 1u);
}

}  // namespace
}  // namespace engine::coretest
