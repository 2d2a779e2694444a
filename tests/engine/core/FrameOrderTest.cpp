/*
 * Pins down the order of work inside one frame and what may happen between frames. Components, a
 * routine, a task, a posted call and a renderer all write to one journal, whose entries begin with
 * their place in the frame. The other tests cover a nested Step and the real-time loop, where work
 * posted from another thread runs before the next frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Journal.h"
#include "engine/core/Application.h"
#include "engine/core/Delay.h"
#include "engine/core/MainThread.h"
#include "engine/core/Node.h"
#include "engine/core/Renderer.h"
#include "engine/core/Time.h"
#include "engine/core/testing/Loop.h"

namespace engine::coretest {
namespace {

using ::testing::ElementsAre;

// Writes a journal entry from every step of the frame.
struct Stepper : Component {
    // Set after AddComponent returns, which is early enough because none of these callbacks runs
    // before the first step.
    Journal* journal = nullptr;
    void Start() override { journal->push_back("3 Start"); }
    void FixedUpdate() override { journal->push_back("3a FixedUpdate"); }
    void Update() override { journal->push_back("4 Update"); }
    void LateUpdate() override { journal->push_back("6 LateUpdate"); }
};

struct Freed : Component {
    Journal* journal = nullptr;
    // Runs when the component's memory is released, which is later than the Destroy call.
    ~Freed() override { journal->push_back("7 freed"); }
};

struct JournalRenderer : Renderer {
    Journal* journal = nullptr;
    void RenderFrame() override { journal->push_back("8 render"); }
};

TEST(FrameOrderTest, OneFrameRunsItsStepsInOrder) {
    Journal journal;
    testing::Loop loop;
    JournalRenderer renderer;
    renderer.journal = &journal;

    Node* node = Node::Create("Node");
    auto* host = node->AddComponent<Host>();
    auto routine = [&]() -> Routine {
        co_await NextFrame();
        journal.push_back("5 routine");
        co_await EndOfFrame();
        journal.push_back("7 end of frame");
    };
    host->StartRoutine(routine());
    auto delayed = [&]() -> Task<void> {
        co_await Delay(10);
        journal.push_back("2 delay");
    };
    auto delay = delayed();
    // The work is set up as 5, 2, 1, then 3 and later, so the order in the journal has to come
    // from the frame and not from the order of registration.
    MainThread::Post([&] { journal.push_back("1 posted"); });
    node->AddComponent<Stepper>()->journal = &journal;
    auto* freed = Node::Create("Doomed")->AddComponent<Freed>();
    freed->journal = &journal;
    Destroy(freed);
    Application::SetRenderer(&renderer);

    // One default step is long enough for the 10 ms delay and for exactly one fixed step.
    loop.Step();
    // The renderer is declared after the loop and so dies before it. The application has to drop
    // the pointer first.
    Application::SetRenderer(nullptr);
    EXPECT_THAT(journal, ElementsAre("1 posted", "2 delay", "3 Start", "3a FixedUpdate", "4 Update", "5 routine", "6 LateUpdate",
                                     "7 end of frame", "7 freed", "8 render"));
}

TEST(FrameOrderTest, StepInsideAFrameIsRefused) {
    testing::Loop loop;
    LogCapture log;
    struct Reentrant : Component {
        // Update already runs inside a step, so this call is nested. It logs an error and leaves
        // the frame count at 1.
        void Update() override { Application::Step(); }
    };
    Node::Create("Node")->AddComponent<Reentrant>();
    loop.Step();
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_EQ(log.Of(LogKind::Error).size(), 1u);
}

// A completion from another thread must not wait for the next frame: the
// real-time loop runs it between frames, and what it posts in turn too.
TEST(FrameOrderTest, TheRealTimeLoopRunsPostedWorkBetweenFrames) {
    // One frame a second leaves a long gap, and work that waited for the next frame would see a
    // higher frame count.
    Application::SetTargetFrameRate(1);
    int firstFrame = -1;
    std::vector<int> framesSeen;
    std::thread worker;
    MainThread::Post([&] {
        firstFrame = Time::frameCount();
        worker = std::thread([&] {
            MainThread::Post([&] {
                framesSeen.push_back(Time::frameCount());
                // Posted from the main thread while posted work is running; this too has to run
                // before the next frame.
                MainThread::Post([&] {
                    framesSeen.push_back(Time::frameCount());
                    Application::Quit();
                });
            });
        });
    });
    Application::Run();
    // Destroying a std::thread that is still joinable ends the program, so the worker is joined
    // before it leaves scope.
    worker.join();
    EXPECT_THAT(framesSeen, ElementsAre(firstFrame, firstFrame));
}

}  // namespace
}  // namespace engine::coretest
