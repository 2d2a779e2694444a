/*
 * Checks the timing of the intro slides and of the guided tour, and the funnel reports the slides
 * send. Time moves only by the frames a test steps through, so each limit is checked from just
 * below and just above. Waiting for a report steps the loop with zero seconds, which lets network
 * answers arrive without moving a slide. A slide test calls Run to set up a first or later run,
 * then Open to build the nodes, in that order, because the slides choose their course when they
 * start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppPrefs.h"
#include "app/startup/PrivacyDialogController.h"
#include "app/startup/SlideShowController.h"
#include "app/startup/StartupGuideSlideController.h"
#include "app/startup/StartupServices.h"
#include "app/widgets/UINodeExtensions.h"
#include "CampaignFixture.h"
#include "engine/core/Node.h"

namespace ktplox {
namespace {

using engine::Node;

constexpr int SLIDES = 4;

// The intro slides on the manual clock, their funnel reports against the stand-in.
class SlideShowTest : public testing::CampaignFixture {
protected:
    void SetUp() override {
        CampaignFixture::SetUp();
        StartCampaignServer();
        StartupServices::Resources().LoadAsync();
    }

    void TearDown() override {
        // Reports still in flight land before the server stops.
        loop.RunUntil([] { return false; }, std::chrono::milliseconds(300), 0.0);
        // The slides are destroyed, and a frame is run to complete that, before the shared login
        // state and resources below are reset. The reference is empty if a test never called Open.
        if (root) {
            engine::Destroy(root.Get());
            loop.Step(1, 0.0);
        }
        UserManager::Manager().SetCheckLoginStatusComplete(false);
        StartupServices::SetResources(nullptr);
        CampaignFixture::TearDown();
    }

    // A first run, or a later one whose consent is decided.
    void Run(bool first) {
        if (!first) {
            // The earlier run must be in the preferences before RecordRunStart is called, or this
            // run would count as the first.
            AppPrefs::PutLong(AppInstance::LAST_RUN_TIME_KEY, 1);
            AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
        }
        AppInstance::RecordRunStart();
    }

    // The slides, the buttons, the loading node and the consent dialog; they start in the next frame.
    void Open() {
        root = Node::Create("SlideShow");
        slides = root->AddComponent<SlideShowController>();
        Node* container = Node::Create("Slides", root.Get());
        for (int i = 0; i < SLIDES; ++i) {
            Node::Create("Slide" + std::to_string(i), container);
        }
        slides->slideShowContainer = container;
        slides->slideButton = Node::Create("SlideButton", root.Get())->AddComponent<engine::ui::Button>();
        slides->enAppButton = Node::Create("EnterButton", root.Get())->AddComponent<engine::ui::Button>();
        // No field of the controller is set to this node, so its name and its place under the root
        // have to stay as they are.
        Node::Create("LoadingDialog", root.Get());
        Node* privacy = Node::Create("Privacy", root.Get());
        Node::Create("PrivacyDialog", privacy)->AddComponent<PrivacyDialogController>();
        slides->privacyDialog = privacy;
        slides->onSlideComplete = [this](bool automatic) { completions.push_back(automatic); };
        // Runs the start code without advancing the clock, so the waits in a test count from zero.
        loop.Step(1, 0.0);
    }

    // The position of the slide that shows; -1 for none.
    int Shown() const {
        Node* container = root->Find("Slides");
        for (std::size_t i = 0; i < container->childCount(); ++i) {
            if (container->GetChild(i)->activeSelf()) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Steps in tenths of a second. The added half rounds to the nearest whole frame, since the
    // cast cuts off and a product just below 29 would otherwise give 28 frames for 2.9 seconds.
    void Wait(double seconds) { loop.Step(static_cast<int>(seconds * 10 + 0.5), 0.1); }

    // The funnel results of an action, once count of them have arrived.
    std::vector<std::pair<std::string, std::string>> Reports(const std::string& action, std::size_t count) {
        // Gives up after ANSWER_WAIT and returns whatever has arrived, so a missing report shows
        // up as a failed comparison in the test instead of a hang.
        loop.RunUntil([&] { return FunnelResults(action).size() >= count; }, ANSWER_WAIT, 0.0);
        return FunnelResults(action);
    }

    // FunnelResults gives pairs without the a3 parameter, so this goes back to the raw requests
    // and takes a3 from the first one for action 1006.
    std::optional<std::string> SlideShowResultExtra() {
        loop.RunUntil([&] { return !FunnelResults("1006").empty(); }, ANSWER_WAIT, 0.0);
        for (const auto& request : server->RequestsTo(FUNNEL_PATH)) {
            if (request.QueryValue("a1") == "1006") {
                return request.QueryValue("a3");
            }
        }
        return std::nullopt;
    }

    engine::Ref<Node> root;
    engine::Ref<SlideShowController> slides;
    std::vector<bool> completions;
};

TEST_F(SlideShowTest, AFirstRunWaitsForTheConsentThenSwitchesEveryThreeSecondsAndFiveAfterATap) {
    Run(true);
    Open();
    ASSERT_TRUE(slides->privacyDialog->activeSelf());
    // Ten seconds would cover three switches, so slide 0 still showing proves that the countdown
    // has not begun before the consent.
    Wait(10);
    EXPECT_EQ(Shown(), 0);

    slides->OnPrivacyFinish(true);
    Wait(2.9);
    EXPECT_EQ(Shown(), 0);
    // Brings the time since the consent to 3.1 seconds, just past the first switch.
    Wait(0.2);
    EXPECT_EQ(Shown(), 1);

    slides->OnSlideButtonClick();
    EXPECT_EQ(Shown(), 2);
    // The tap moved to slide 2 at once and began a longer wait: at 4.9 seconds nothing has
    // changed, at 5.1 slide 3 shows. As there is no slide after it, the slide button is then
    // hidden.
    Wait(4.9);
    EXPECT_EQ(Shown(), 2);
    Wait(0.2);
    EXPECT_EQ(Shown(), 3);
    EXPECT_FALSE(slides->slideButton->node().activeSelf());

    // The slides have run out, but completion also needs the login check. The recorded true means
    // that the show ended by itself and not by the enter button.
    UserManager::Manager().SetCheckLoginStatusComplete(true);
    Wait(10);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(Reports("1005", 1), (std::vector<std::pair<std::string, std::string>>{{"0", ""}}));
    EXPECT_EQ(Reports("1018", 1).size(), 1u);
    // Tapped through with the pack ready: code 2, and no update has run.
    EXPECT_EQ(Reports("1006", 1), (std::vector<std::pair<std::string, std::string>>{{"2", ""}}));
    EXPECT_EQ(SlideShowResultExtra(), "0_0");
}

TEST_F(SlideShowTest, ALaterRunShowsTheLastSlideAndEntersTwoSecondsAfterTheLoginCheck) {
    Run(false);
    // The check is already complete when the slides start, so the two seconds run from the
    // opening: nothing at 1.9, completion at 2.1.
    UserManager::Manager().SetCheckLoginStatusComplete(true);
    Open();
    EXPECT_EQ(Shown(), SLIDES - 1);
    EXPECT_FALSE(slides->privacyDialog->activeSelf());

    Wait(1.9);
    EXPECT_TRUE(completions.empty());
    Wait(0.2);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(Reports("1005", 1), (std::vector<std::pair<std::string, std::string>>{{"1", ""}}));
    // A later run does not go through the consent or the slides, so neither of these reports is
    // sent; the report for 1005 carries 1 where a first run has 0.
    EXPECT_TRUE(FunnelResults("1018").empty());
    EXPECT_TRUE(FunnelResults("1006").empty());
}

TEST_F(SlideShowTest, TheEnterButtonBeforeTheLoginCheckShowsTheLoadingNodeUntilItEnds) {
    Run(true);
    Open();
    slides->OnPrivacyFinish(true);
    // Fires the button's own event instead of calling a method, so the test also covers the
    // controller's hookup to the button.
    slides->enAppButton->onClick.Invoke();
    EXPECT_TRUE(root->Find("LoadingDialog")->activeSelf());
    Wait(1);
    EXPECT_TRUE(completions.empty());

    UserManager::Manager().SetCheckLoginStatusComplete(true);
    // One frame is enough for the controller to notice the completed check, hide the loading node
    // and finish. The recorded false marks an entry by button.
    Wait(0.1);

    EXPECT_FALSE(root->Find("LoadingDialog")->activeSelf());
    EXPECT_EQ(completions, std::vector<bool>{false});
    // Entered before the slides had run out: the slides stop.
    Wait(20);
    // Twenty seconds would be enough for the remaining slides to run out; a countdown still alive
    // would have added a second answer, true.
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_EQ(Reports("1006", 1), (std::vector<std::pair<std::string, std::string>>{{"0", ""}}));
}

// ---- The guided tour ----------------------------------------------------------

class StartupGuideSlideTest : public testing::AppTestFixture {
protected:
    void TearDown() override {
        if (root) {
            engine::Destroy(root.Get());
            loop.Step(1, 0.0);
        }
        AppTestFixture::TearDown();
    }

    // Three scenes; each has a button with a hand, inside a group on scene 1.
    void Open(bool lastButtonHasHand = true) {
        root = Node::Create("Guide");
        guide = root->AddComponent<StartupGuideSlideController>();
        for (int i = 0; i < 3; ++i) {
            Node* scene = Node::Create("Scene" + std::to_string(i), root.Get());
            // Scene 1 keeps its button one level deeper, so the tour has to search below the
            // direct children to find it.
            Node* parent = i == 1 ? Node::Create("Group", scene) : scene;
            Node* button = Node::Create("Button", parent);
            button->AddComponent<engine::ui::Button>();
            // Passing false takes the hand from the last scene alone; the first two keep theirs.
            if (i != 2 || lastButtonHasHand) {
                Node::Create("Hand", button);
            }
            guide->scenes.emplace_back(scene);
        }
        guide->onFinish = [this] { ++finished; };
        loop.Step(1, 0.0);
    }

    bool SceneShown(int index) const { return guide->scenes[static_cast<std::size_t>(index)]->activeSelf(); }
    bool HandShown(int index) const {
        // Must match the nesting made in Open. A missing hand counts as not shown, so tests can
        // ask about a scene without one.
        Node* hand = guide->scenes[static_cast<std::size_t>(index)]->Find(index == 1 ? "Group/Button/Hand" : "Button/Hand");
        return hand && hand->activeSelf();
    }
    void Wait(double seconds) { loop.Step(static_cast<int>(seconds * 10 + 0.5), 0.1); }

    engine::Ref<Node> root;
    engine::Ref<StartupGuideSlideController> guide;
    int finished = 0;
};

TEST_F(StartupGuideSlideTest, TheHandComesAfterTwoSecondsAndTheNextSceneAfterFiveTheLastAfterFiveAndTwelve) {
    Open();
    // When, in frames of a tenth of a second, each hand and each scene change came.
    std::vector<int> hands;
    std::vector<int> changes;
    int scene = 0;
    // The limit of 250 frames is 25 seconds, a little over the expected 22, so a tour that never
    // finishes ends in a failed comparison and not in an endless loop.
    for (int frame = 1; frame <= 250 && finished == 0; ++frame) {
        loop.Step(1, 0.1);
        // While the current scene's hand has not been seen, hands holds as many entries as scenes
        // have passed, so each hand is recorded once, at its first frame.
        if (hands.size() == static_cast<std::size_t>(scene) && HandShown(scene)) {
            hands.push_back(frame);
        }
        // A scene change is noticed by the old scene going dark. The last scene has no successor,
        // so its end is taken from finished below.
        if (scene < 2 && !SceneShown(scene)) {
            changes.push_back(frame);
            ++scene;
        }
        if (finished > 0) {
            changes.push_back(frame);
        }
    }
    // Scene 0 starts at frame 0, scene 1 at 50 and scene 2 at 100. The hands come 20 frames after
    // the first two starts, at 20 and 70, and 50 after the last, at 150. The last scene ends 120
    // frames after its start, at 220.
    EXPECT_EQ(hands, (std::vector<int>{20, 70, 150}));
    EXPECT_EQ(changes, (std::vector<int>{50, 100, 220}));
}

TEST_F(StartupGuideSlideTest, AButtonMovesOnAtOnceAndStopsTheSceneCountdown) {
    Open(false);
    // Four seconds is short of the five at which scene 0 would move on by itself, so the change
    // below comes from the button.
    Wait(4);
    UINodeExtensions::FindChildComponent<engine::ui::Button>(guide->scenes[0].Get(), "Button")->onClick.Invoke();
    EXPECT_TRUE(SceneShown(1));
    // Scene 0's countdown would have shown scene 1 afresh at 5 s and so delayed scene 2.
    Wait(4.9);
    EXPECT_TRUE(SceneShown(1));
    Wait(0.2);
    EXPECT_TRUE(SceneShown(2));
    // The last scene's button has no hand: none shows.
    Wait(6);
    // Six seconds is past the five at which the last hand would appear and short of the twelve
    // that end the tour, so the scene is still up when this is checked.
    EXPECT_FALSE(HandShown(2));
}

}  // namespace
}  // namespace ktplox
