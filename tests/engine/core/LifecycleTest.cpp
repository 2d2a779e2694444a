/*
 * Checks when components receive their lifecycle callbacks as nodes are created, activated,
 * disabled, destroyed or built from a prefab. Most tests attach a Recorder, act on the tree, step
 * the loop and compare the journal, clearing it between phases so that only the new entries count.
 * Awake, OnEnable, OnDisable and OnDestroy run inside the call that causes them, while Start and
 * the updates wait for a step and the memory is released at the end of a frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "Journal.h"
#include "engine/core/Node.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/testing/Loop.h"

namespace engine::coretest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LifecycleTest : public ::testing::Test {
protected:
    Journal journal;  // outlives the loop, whose shutdown still writes to it
    testing::Loop loop;
};

TEST_F(LifecycleTest, AwakeAndOnEnableRunBeforeTheCreatorsNextStatement) {
    Node* node = Node::Create("A");
    node->AddComponent<Recorder>(journal, "A");
    // No step has run yet, so both callbacks came from within AddComponent.
    EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable"));
}

TEST_F(LifecycleTest, StartRunsOnceInTheNextFrameInPreOrderBeforeTheFirstUpdate) {
    // Built out of tree order, so the frame order has to come from the tree.
    Node* root = Node::Create("Root");
    Node* second = Node::Create("Second", root);
    Node* first = Node::Create("First", root);
    // Moves First ahead of Second, although it was created later.
    first->SetAsFirstSibling();
    Node* grandchild = Node::Create("Grandchild", first);
    second->AddComponent<Recorder>(journal, "second");
    grandchild->AddComponent<Recorder>(journal, "grandchild");
    first->AddComponent<Recorder>(journal, "first");
    root->AddComponent<Recorder>(journal, "root1");
    root->AddComponent<Recorder>(journal, "root2");
    // Drops the Awake and OnEnable entries, which follow the order of the AddComponent calls and
    // not the tree.
    journal.clear();

    loop.Step();
    // Each phase passes over the whole tree before the next begins. A node comes before its
    // children, and components on one node keep the order they were added in.
    EXPECT_THAT(journal, ElementsAre("root1.Start", "root2.Start", "first.Start", "grandchild.Start", "second.Start",
                                     "root1.Update", "root2.Update", "first.Update", "grandchild.Update", "second.Update",
                                     "root1.LateUpdate", "root2.LateUpdate", "first.LateUpdate",
                                     "grandchild.LateUpdate", "second.LateUpdate"));
    journal.clear();
    loop.Step();
    EXPECT_THAT(journal, ::testing::Not(::testing::Contains("root1.Start")));
    EXPECT_THAT(journal, ::testing::Contains("root1.Update"));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrameAndIsNotUpdatedBeforeIt) {
    struct Spawner : Component {
        Journal* journal;
        bool spawned = false;
        void Update() override {
            // Without the flag, the second step would add another recorder and its entries.
            if (!spawned) {
                spawned = true;
                node().AddComponent<Recorder>(*journal, "late");
            }
        }
    };
    auto* spawner = Node::Create("Spawner")->AddComponent<Spawner>();
    // The pointer has no initial value, so it is set before the step that first runs Update.
    spawner->journal = &journal;
    loop.Step();
    // Awake and OnEnable ran inside the spawner's Update. The rest of that frame, LateUpdate
    // included, passes the new component by.
    EXPECT_THAT(journal, ElementsAre("late.Awake", "late.OnEnable"));
    journal.clear();
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("late.Start", "late.Update", "late.LateUpdate"));
}

TEST_F(LifecycleTest, InactiveNodeWaitsForItsFirstActivation) {
    Node* parent = Node::Create("Parent");
    // Done before the child is added, so that AddComponent finds an inactive hierarchy and holds
    // Awake back.
    parent->SetActive(false);
    Node* child = Node::Create("Child", parent);
    child->AddComponent<Recorder>(journal, "child");
    loop.Step();
    EXPECT_THAT(journal, IsEmpty());
    // activeSelf is the node's own flag and stays true; activeInHierarchy also depends on the
    // ancestors.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("child.Awake", "child.OnEnable"));
    journal.clear();
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("child.Start", "child.Update", "child.LateUpdate"));
}

TEST_F(LifecycleTest, DeactivationAndDisablingStopTheFrameCallbacks) {
    Node* node = Node::Create("Node");
    auto* recorder = node->AddComponent<Recorder>(journal, "r");
    loop.Step();
    journal.clear();

    node->SetActive(false);
    loop.Step();
    node->SetActive(true);
    // The step in between adds nothing, and switching back on repeats neither Awake nor Start.
    EXPECT_THAT(journal, ElementsAre("r.OnDisable", "r.OnEnable"));
    journal.clear();

    recorder->SetEnabled(false);
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("r.OnDisable"));
    journal.clear();
    recorder->SetEnabled(true);
    loop.Step();
    // Start ran in the first step and is not repeated when the component is enabled again.
    EXPECT_THAT(journal, ElementsAre("r.OnEnable", "r.Update", "r.LateUpdate"));
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotEnabledOrStarted) {
    Node* node = Node::Create("Node");
    node->SetActive(false);
    auto* recorder = node->AddComponent<Recorder>(journal, "r");
    // The component is disabled before its node is ever active. Activation then still brings
    // Awake, but OnEnable and Start also need the component to be enabled.
    recorder->SetEnabled(false);
    node->SetActive(true);
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("r.Awake"));
}

TEST_F(LifecycleTest, DestroyDetachesAtOnceAndFreesAtTheEndOfTheFrame) {
    Node* parent = Node::Create("Parent");
    Node* child = Node::Create("Child", parent);
    Node* grandchild = Node::Create("Grandchild", child);
    grandchild->AddComponent<Recorder>(journal, "g");
    // Taken before the destruction, to show that a Ref turns false at once, while the memory it
    // pointed to still exists.
    Ref<Node> childRef(child);
    Ref<Recorder> recorderRef(grandchild->GetComponent<Recorder>());
    loop.Step();
    journal.clear();

    Destroy(child);
    EXPECT_EQ(parent->childCount(), 0u);
    EXPECT_EQ(parent->Find("Child"), nullptr);
    EXPECT_FALSE(grandchild->activeInHierarchy());
    // The recorder sits on the grandchild, so destroying a node runs the callbacks of its whole
    // subtree, inside the Destroy call.
    EXPECT_THAT(journal, ElementsAre("g.OnDisable", "g.OnDestroy"));
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(child->name(), "Child");  // still allocated until the end of the frame

    loop.Step();
    EXPECT_THAT(journal, ElementsAre("g.OnDisable", "g.OnDestroy", "g.~"));
}

TEST_F(LifecycleTest, NodeDestroyedDuringUpdateGetsNoFurtherCallbacks) {
    struct Destroyer : Component {
        // A raw pointer, good only for the one frame stepped here, at whose end its node is freed.
        Node* target = nullptr;
        void Update() override { Destroy(target); }
    };
    Node* first = Node::Create("First");
    Node* second = Node::Create("Second");
    first->AddComponent<Destroyer>()->target = second;
    second->AddComponent<Recorder>(journal, "second");
    journal.clear();

    loop.Step();
    // Start appears because that phase is over before any Update. The first node's Update then
    // destroys the second before its turn, so it gets neither Update nor LateUpdate, and it is
    // freed in the same step.
    EXPECT_THAT(journal, ElementsAre("second.Start", "second.OnDisable", "second.OnDestroy", "second.~"));
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsNode) {
    Node* node = Node::Create("Node");
    auto* recorder = node->AddComponent<Recorder>(journal, "r");
    Ref<Recorder> ref(recorder);
    Destroy(recorder);
    EXPECT_EQ(node->GetComponent<Recorder>(), nullptr);
    EXPECT_FALSE(ref);
    EXPECT_THAT(journal, ElementsAre("r.Awake", "r.OnEnable", "r.OnDisable", "r.OnDestroy"));
    loop.Step();
    EXPECT_EQ(journal.back(), "r.~");
}

TEST_F(LifecycleTest, DestroyAskedAgainFromItsOwnCallbacksIsHarmless) {
    struct SelfDestroying : Component {
        int destroyed = 0;
        // Asks for the node's destruction again while the first request is still running its
        // callbacks.
        void OnDisable() override { Destroy(&node()); }
        void OnDestroy() override {
            ++destroyed;
            Destroy(this);
        }
    };
    Node* node = Node::Create("Node");
    auto* component = node->AddComponent<SelfDestroying>();
    Destroy(node);
    // The component can still be read after Destroy, since it is not freed before the end of a
    // frame.
    EXPECT_EQ(component->destroyed, 1);
    // This step releases the node, for which destruction was requested more than once.
    loop.Step();
}

// Notes the value seen by each callback. A -1 left in place means that the callback has not run.
struct Authored : Component {
    int value = 0;
    int valueAtAwake = -1;
    int valueAtOnEnable = -1;
    Journal* journal = nullptr;
    void Awake() override { valueAtAwake = value; }
    void OnEnable() override { valueAtOnEnable = value; }
};

TEST_F(LifecycleTest, InstantiatedComponentsSeeTheAuthoredFieldsButNotTheCallersLaterOnes) {
    // The values are assigned after AddComponent has returned, and yet Awake has to see them.
    // Inside a prefab builder the callbacks are therefore held back until the whole tree is built,
    // unlike on a plain active node.
    Prefab prefab("Card", [](Node& root) {
        root.AddComponent<Authored>()->value = 5;
        Node::Create("Child", &root)->AddComponent<Authored>()->value = 6;
    });
    Node* parent = Node::Create("Parent");
    Node* card = Instantiate(prefab, parent);
    auto* authored = card->GetComponent<Authored>();
    // Too late for Awake and OnEnable, which ran before Instantiate returned; they saw 5 and not
    // 7.
    authored->value = 7;

    EXPECT_EQ(card->name(), "Card");
    EXPECT_EQ(card->parent(), parent);
    EXPECT_EQ(authored->valueAtAwake, 5);
    EXPECT_EQ(authored->valueAtOnEnable, 5);
    EXPECT_EQ(card->Find("Child")->GetComponent<Authored>()->valueAtAwake, 6);
}

TEST_F(LifecycleTest, FailingPrefabBuilderLeavesNothingBehind) {
    Prefab prefab("Broken", [](Node& root) {
        Node::Create("Child", &root);
        throw std::runtime_error("bad template");
    });
    Node* parent = Node::Create("Parent");
    // The builder's exception reaches the caller, and the partly built tree is taken off the
    // parent first.
    EXPECT_THROW(Instantiate(prefab, parent), std::runtime_error);
    EXPECT_EQ(parent->childCount(), 0u);
    // A default-constructed prefab is refused with a different exception type from the one a
    // failing builder passes on.
    EXPECT_THROW(Instantiate(Prefab(), parent), std::invalid_argument);
}

struct Throwing : Component {
    // Only the pointer is kept, so the text has to outlive the component. The tests pass string
    // literals.
    const char* where;
    explicit Throwing(const char* where) : where(where) {}
    // Compares the text and not the pointers, since equal literals need not share an address.
    void Throw(const char* callback) {
        if (std::string(where) == callback) {
            throw std::runtime_error(std::string("thrown in ") + callback);
        }
    }
    void Awake() override { Throw("Awake"); }
    void Start() override { Throw("Start"); }
    void Update() override { Throw("Update"); }
    void LateUpdate() override { Throw("LateUpdate"); }
};

// Joins the fixture's journal and loop with a parameter naming the callback that is to throw.
class CallbackExceptionTest : public LifecycleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CallbackExceptionTest, ReachesTheLogHookAndTheFrameGoesOn) {
    LogCapture log;
    Node* node = Node::Create("Thrower");
    // For "Awake" the exception is thrown during this call, so the capture has to exist already.
    // It goes to the log and does not escape from AddComponent.
    node->AddComponent<Throwing>(GetParam());
    Node::Create("Other")->AddComponent<Recorder>(journal, "other");
    loop.Step(2);

    auto exceptions = log.Of(LogKind::Exception);
    // Checks only that there is at least one: Awake and Start throw once, but Update and
    // LateUpdate throw in both frames.
    ASSERT_FALSE(exceptions.empty());
    EXPECT_EQ(exceptions[0].message, std::string("thrown in ") + GetParam());
    // The stack text names the callback, followed by " of ", and the node it ran on.
    EXPECT_THAT(exceptions[0].stack, ::testing::HasSubstr(std::string(GetParam()) + " of "));
    EXPECT_THAT(exceptions[0].stack, ::testing::HasSubstr("Thrower"));
    // The other node gets its Update in both frames, whichever callback throws on the first.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "other.Update"), 2);
}

INSTANTIATE_TEST_SUITE_P(EachCallback, CallbackExceptionTest,
                         ::testing::Values("Awake", "Start", "Update", "LateUpdate"));

TEST_F(LifecycleTest, ExceptionInUpdateIsReportedEveryFrameItHappens) {
    LogCapture log;
    Node::Create("Thrower")->AddComponent<Throwing>("Update");
    loop.Step(3);
    // A component that throws is not switched off, so three frames give three entries.
    EXPECT_EQ(log.Of(LogKind::Exception).size(), 3u);
}

}  // namespace
}  // namespace engine::coretest
