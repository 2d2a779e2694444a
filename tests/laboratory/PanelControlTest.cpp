/*
 * Checks the small interactive pieces of the panel with simulated pointer input and stepped
 * frames: a control that works by hold or by tap, the hint that flashes when the group's name
 * button is tapped, and a part that swaps its sprite when selected. The base fixture wires one
 * control into a group and logs its callbacks in a journal and a list of held times, which the
 * tests compare with the number of frames stepped. A press or a release takes a frame of its own,
 * and a click takes two, so the expected counts include them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/laboratory/NotifiableController.h"
#include "app/laboratory/OperatableGroupController.h"
#include "app/laboratory/OperatablePartBox.h"
#include "app/laboratory/PanelControl.h"
#include "engine/core/testing/Loop.h"
#include "engine/scene3d/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "laboratory/LaboratoryUiFixture.h"

namespace ktplox {
namespace {

using engine::Node;
using engine::Sprite;
using engine::ui::Image;
constexpr float FRAME = static_cast<float>(engine::testing::Loop::DEFAULT_DELTA);

// A group with its name button and halo, and one control of it with the
// four looks, a picture child "Image" and a label child "Text".
class PanelControlTest : public testing::LaboratoryUiFixture {
protected:
    PanelControlTest() {
        Node& groupNode = ui.AddNode("FocusGroup", {600, 600});
        group = groupNode.AddComponent<OperatableGroupController>();
        group->normalHaloImage = normalHalo;
        group->pressedHaloImage = pressedHalo;
        halo = ui.AddNode("Halo", {600, 600}, {0, 0}, &groupNode).AddComponent<Image>();
        // The halo is as large as the group and lies over the same centre as the control, so it
        // must not take the pointer.
        halo->raycastTarget = false;
        nameButtonNode = &ui.AddNode("NameButton", {200, 80}, {0, 250}, &groupNode);
        nameButtonNode->AddComponent<Image>();
        group->nameButton = nameButtonNode->AddComponent<engine::ui::Button>();

        controlNode = &ui.AddNode("Clockwise", {200, 200}, {0, 0}, &groupNode);
        control = controlNode->AddComponent<PanelControl>();
        control->enableImage = enable;
        control->pressImage = press;
        control->disableImage = disable;
        control->notifyImage = notify;
        control->operatableGroupController = group;
        // The control is not handed its picture and label; it has to find these children itself,
        // so their names matter and they must exist before the first step.
        image = ui.AddNode("Image", {200, 200}, {0, 0}, controlNode).AddComponent<Image>();
        label = ui.AddNode("Text", {200, 50}, {0, -120}, controlNode).AddComponent<engine::ui::Text>();
        label->raycastTarget = false;

        control->onStartPress = [this] { journal.push_back("start"); };
        control->onClicked = [this] { journal.push_back("click"); };
        // Both per-frame callbacks are set, one logging an entry and the other the held time, so a
        // test can check that they run equally often.
        control->onPressed = [this](float dt) {
            EXPECT_FLOAT_EQ(dt, FRAME);
            journal.push_back("pressed");
        };
        control->onAdvancePressed = [this](float held, float dt) {
            EXPECT_FLOAT_EQ(dt, FRAME);
            heldTimes.push_back(held);
        };
        loop.Step();
    }

    glm::vec2 Center() const { return ui.CenterOf(*controlNode); }
    std::size_t Count(const std::string& entry) const {
        return static_cast<std::size_t>(std::count(journal.begin(), journal.end(), entry));
    }

    // Each look gets a sprite of its own, because the tests tell them apart by pointer. These
    // initialisers run before the constructor's body, which hands the sprites on.
    std::shared_ptr<Sprite> enable = Picture();
    std::shared_ptr<Sprite> press = Picture();
    std::shared_ptr<Sprite> disable = Picture();
    std::shared_ptr<Sprite> notify = Picture();
    std::shared_ptr<Sprite> normalHalo = Picture();
    std::shared_ptr<Sprite> pressedHalo = Picture();
    OperatableGroupController* group = nullptr;
    Image* halo = nullptr;
    Node* nameButtonNode = nullptr;
    Node* controlNode = nullptr;
    PanelControl* control = nullptr;
    Image* image = nullptr;
    engine::ui::Text* label = nullptr;
    std::vector<std::string> journal;
    std::vector<float> heldTimes;
};

TEST_F(PanelControlTest, HoldModeReportsEveryHeldFrameWithTheTimeSinceThePress) {
    control->UpdateInteractable("粗调", true, true);
    EXPECT_TRUE(label->node().activeSelf());
    EXPECT_EQ(label->text(), "粗调");
    EXPECT_EQ(image->sprite, enable);

    ui.PressAt(Center());
    EXPECT_EQ(journal, std::vector<std::string>{"start"});
    EXPECT_EQ(image->sprite, press);
    EXPECT_EQ(halo->sprite, pressedHalo);
    loop.Step(3);
    ui.ReleaseAt(Center());
    loop.Step(3);

    EXPECT_EQ(Count("click"), 0u) << "a hold is no tap";
    // Each held frame calls both callbacks once.
    ASSERT_EQ(heldTimes.size(), Count("pressed"));
    // The frames after the press up to the release's own frame, whose
    // update runs before the release reaches the control.
    ASSERT_EQ(heldTimes.size(), 4u);
    for (std::size_t i = 0; i < heldTimes.size(); ++i) {
        EXPECT_NEAR(heldTimes[i], (i + 1) * FRAME, 1e-4f) << "measured from the press, frame " << i;
    }
    EXPECT_EQ(image->sprite, enable);
    EXPECT_EQ(halo->sprite, normalHalo);
}

TEST_F(PanelControlTest, TapModeClicksAfterThePressAndNeverReportsFrames) {
    // Second argument false selects tap mode: a click on release and no calls while held.
    control->UpdateInteractable(true, false);
    EXPECT_FALSE(label->node().activeSelf()) << "no name, no label";
    ui.PressAt(Center());
    loop.Step(5);
    ui.ReleaseAt(Center());
    loop.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "click"}));
    EXPECT_TRUE(heldTimes.empty());
}

TEST_F(PanelControlTest, NotInteractableWhileHeldStopsTheCallsUntilItIsInteractableAgain) {
    control->UpdateInteractable(true, true);
    ui.PressAt(Center());
    loop.Step(2);
    control->SetInteractable(false);
    EXPECT_EQ(image->sprite, disable);
    std::size_t before = heldTimes.size();
    loop.Step(3);
    EXPECT_EQ(heldTimes.size(), before);

    control->SetInteractable(true);
    loop.Step();
    ASSERT_EQ(heldTimes.size(), before + 1);
    // The clock runs on while the control is off: 2 frames before, 3 without calls and 1 after
    // make 6.
    EXPECT_NEAR(heldTimes.back(), 6 * FRAME, 1e-4f) << "still counted from the first press";
    ui.ReleaseAt(Center());
}

TEST_F(PanelControlTest, DisarmingDropsCallbacksAndTheReleaseStillRestoresImageAndHalo) {
    control->UpdateInteractable("微调", true, false);
    ui.PressAt(Center());
    // Disarms in the middle of a press. The control's own look changes at once, but the group's
    // halo stays pressed until the pointer lets go.
    control->ResetControl();
    EXPECT_EQ(image->sprite, disable);
    EXPECT_FALSE(label->node().activeSelf());
    EXPECT_EQ(halo->sprite, pressedHalo);
    // Set by hand, since the picture already shows the disabled look and a release that did
    // nothing would pass unnoticed.
    image->sprite = press;
    ui.ReleaseAt(Center());
    EXPECT_EQ(image->sprite, disable);
    EXPECT_EQ(halo->sprite, normalHalo);

    control->UpdateInteractable(true, true);
    ui.Click(*controlNode);
    loop.Step(2);
    // The first start is from the press before the reset, the second from the click after arming
    // again. The start callback survived the reset, while the click and the two per-frame
    // callbacks are gone, although hold mode would have called the latter.
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "start"})) << "only the callback the panel never sets";
    EXPECT_TRUE(heldTimes.empty());
}

TEST_F(PanelControlTest, NameButtonFlashesTheHintForASecondAndIgnoresTapsDuringTheFlash) {
    control->UpdateInteractable(true, false);
    ui.Click(*nameButtonNode);
    EXPECT_EQ(image->sprite, notify);
    loop.Step(15);
    ui.Click(*nameButtonNode);
    loop.Step(12);  // 29 frames after the first tap: still within its second
    EXPECT_EQ(image->sprite, notify);
    // Frame 32 after the first tap. A flash restarted by the second tap would last until about
    // frame 47 and still show here.
    loop.Step(3);
    EXPECT_EQ(image->sprite, enable) << "the second tap did not restart the flash";
    // Long enough for a flash that had merely been put off to show itself.
    loop.Step(30);
    EXPECT_EQ(image->sprite, enable);
}

TEST_F(PanelControlTest, FlashCutShortByHidingLeavesTheNormalLookAndCanRunAgain) {
    control->UpdateInteractable(true, false);
    ui.Click(*nameButtonNode);
    ASSERT_EQ(image->sprite, notify);
    controlNode->SetActive(false);
    // Checked without a step in between: hiding has to restore the look itself, as an inactive
    // node gets no more frames to finish the flash.
    EXPECT_EQ(image->sprite, enable);
    controlNode->SetActive(true);
    loop.Step();
    // A control ignores taps during a flash, so this also proves that hiding ended the flash and
    // did not just change the picture.
    ui.Click(*nameButtonNode);
    EXPECT_EQ(image->sprite, notify);
}

// Adds a hint to the base fixture's group. The base constructor has already stepped the loop, so
// the hint joins a group that is running.
class NotifiableControllerTest : public PanelControlTest {
protected:
    NotifiableControllerTest() {
        hintNode = &ui.AddNode("Hint", {100, 100}, {0, -250}, &group->node());
        hintImage = hintNode->AddComponent<Image>();
        // The hint has no field for its normal look. It goes back to the sprite its image carried,
        // so that has to be set before the component is added.
        hintImage->sprite = normal;
        hintImage->raycastTarget = false;
        hint = hintNode->AddComponent<NotifiableController>();
        hint->notifyImage = notify;
        hint->operatableGroupController = group;
        loop.Step();
    }

    std::shared_ptr<Sprite> normal = Picture();
    Node* hintNode = nullptr;
    Image* hintImage = nullptr;
    NotifiableController* hint = nullptr;
};

TEST_F(NotifiableControllerTest, EveryTapOfTheNameButtonRestartsTheSecond) {
    ui.Click(*nameButtonNode);
    EXPECT_EQ(hintImage->sprite, notify);
    loop.Step(15);
    ui.Click(*nameButtonNode);
    loop.Step(15);  // 32 frames after the first tap, 17 after the second
    EXPECT_EQ(hintImage->sprite, notify);
    // Now 52 frames after the first tap and 37 after the second, so the restarted second is over
    // too. Unlike a control, which ignores the second tap, the hint starts again.
    loop.Step(20);
    EXPECT_EQ(hintImage->sprite, normal);
}

TEST_F(NotifiableControllerTest, FlashCutShortByHidingLeavesTheNormalLookAndCanRunAgain) {
    ui.Click(*nameButtonNode);
    ASSERT_EQ(hintImage->sprite, notify);
    hintNode->SetActive(false);
    EXPECT_EQ(hintImage->sprite, normal);
    hintNode->SetActive(true);
    ui.Click(*nameButtonNode);
    EXPECT_EQ(hintImage->sprite, notify);
    loop.Step(31);
    EXPECT_EQ(hintImage->sprite, normal);
}

class OperatablePartBoxTest : public testing::LaboratoryUiFixture {};

TEST_F(OperatablePartBoxTest, ShowsTheRenderersOwnSpriteUntilSelected) {
    auto own = Picture();
    auto selected = Picture();
    Node* sprite = Node::Create("Sprite");
    auto* renderer = sprite->AddComponent<engine::scene3d::SpriteRenderer>();
    renderer->SetSprite(own);
    auto* box = sprite->AddComponent<OperatablePartBox>();
    box->selectedSprite = selected;
    // Changed after the box was added but before the first frame. The box still brings back the
    // first sprite, so it must have noted it on being added; the renderer's sprite therefore has
    // to be set before that.
    renderer->SetSprite(selected);
    loop.Step();
    EXPECT_EQ(renderer->sprite(), own) << "the normal look at start";

    box->UpdateSpriteState(true);
    EXPECT_EQ(renderer->sprite(), selected);
    box->UpdateSpriteState(false);
    EXPECT_EQ(renderer->sprite(), own);
}

}  // namespace
}  // namespace ktplox
