/*
 * Checks how scenes are registered, loaded and replaced, and in what order the components of the
 * old and the new scene get their callbacks. Each registered builder creates one root node whose
 * Recorder writes its lifecycle calls to a shared journal. LoadScene takes effect before it
 * returns, while LoadSceneAsync hands back a task that a later Step completes. Failures follow the
 * same split: the direct call throws, and the async one stores the exception in its task.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "Journal.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/testing/Loop.h"

namespace engine::coretest {
namespace {

using ::testing::ElementsAre;

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"First", "Second"}) {
            // The builder runs later, when the scene is loaded. It keeps a copy of the name
            // pointer, which stays valid because it points to a string literal.
            SceneManager::RegisterScene(name, [this, name](Scene&) {
                Node::Create(std::string(name) + "Root")->AddComponent<Recorder>(journal, name);
            });
        }
    }

    // Declared before the loop and so destroyed after it. Recorders write here up to their own
    // destruction.
    Journal journal;
    testing::Loop loop;
};

TEST_F(SceneManagerTest, LoadSceneBuildsItAndRaisesSceneLoaded) {
    std::string loaded;
    SceneManager::SceneLoaded().Add([&](Scene& scene) { loaded = scene.name(); });
    SceneManager::LoadScene("First");
    EXPECT_EQ(SceneManager::ActiveScene().name(), "First");
    EXPECT_EQ(loaded, "First");
    ASSERT_EQ(SceneManager::ActiveScene().rootCount(), 1u);
    EXPECT_NE(Node::FindActive("FirstRoot"), nullptr);
    // Start is missing because no frame has run yet.
    EXPECT_THAT(journal, ElementsAre("First.Awake", "First.OnEnable"));
}

TEST_F(SceneManagerTest, LoadSceneAsyncReplacesTheCurrentSceneAtTheEndOfTheFrame) {
    SceneManager::LoadScene("First");
    // Lets the first scene get its Start call over with, so that the journal of the next frame
    // begins with Update.
    loop.Step();
    journal.clear();

    auto load = SceneManager::LoadSceneAsync("Second");
    EXPECT_FALSE(load.IsCompleted());
    EXPECT_EQ(SceneManager::ActiveScene().name(), "First");
    loop.Step();
    ASSERT_TRUE(load.IsCompleted());
    EXPECT_FALSE(load.IsFaulted());
    EXPECT_EQ(SceneManager::ActiveScene().name(), "Second");
    EXPECT_EQ(Node::FindActive("FirstRoot"), nullptr);
    // The old scene still gets a full frame, then is disabled and destroyed before the new one is
    // built. The old component object itself is deleted last.
    EXPECT_THAT(journal, ElementsAre("First.Update", "First.LateUpdate", "First.OnDisable", "First.OnDestroy",
                                     "Second.Awake", "Second.OnEnable", "First.~"));
    journal.clear();
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("Second.Start", "Second.Update", "Second.LateUpdate"));
}

TEST_F(SceneManagerTest, DontDestroyOnLoadKeepsANodeAcrossLoads) {
    SceneManager::LoadScene("First");
    // Made a child of a scene node on purpose: to survive the load it has to be detached from
    // FirstRoot, so its parent is null afterwards.
    Node* keeper = Node::Create("Keeper", Node::FindActive("FirstRoot"));
    SceneManager::DontDestroyOnLoad(keeper);
    SceneManager::LoadScene("Second");
    EXPECT_EQ(Node::FindActive("Keeper"), keeper);
    EXPECT_EQ(keeper->parent(), nullptr);
    EXPECT_EQ(keeper->scene(), SceneManager::LoadedScenes()[1]);
}

TEST_F(SceneManagerTest, UnknownSceneIsRefused) {
    EXPECT_THROW(SceneManager::LoadScene("Missing"), std::invalid_argument);
    // An unknown name doesn't throw here. The returned task has already failed without a Step, and
    // Result rethrows the exception.
    auto load = SceneManager::LoadSceneAsync("Missing");
    EXPECT_TRUE(load.IsFaulted());
    EXPECT_THROW(load.Result(), std::invalid_argument);
}

TEST_F(SceneManagerTest, FailingBuilderFailsTheAsyncLoad) {
    SceneManager::RegisterScene("Broken", [](Scene&) { throw std::runtime_error("cannot build"); });
    auto load = SceneManager::LoadSceneAsync("Broken");
    // The builder runs inside this Step. Its exception must end up in the task and not escape from
    // the frame loop.
    loop.Step();
    ASSERT_TRUE(load.IsFaulted());
    EXPECT_THROW(load.Result(), std::runtime_error);
}

}  // namespace
}  // namespace engine::coretest
