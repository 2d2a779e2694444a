/*
 * Checks through a Button how a selectable control takes clicks, shows its state and holds the
 * selection. Tests press and release at screen points through the test canvas, then read the click
 * count, the image's tint or sprite, or the event system's selected node. A press selects the
 * button and the selection outlasts the release, so the look goes from pressed to selected and
 * returns to normal only once a press lands elsewhere.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControlParts.h"
#include "engine/core/testing/Loop.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::UiTestCanvas;

// A new sprite per call, so comparing pointers tells which state's sprite is showing.
std::shared_ptr<Sprite> MakeSprite() { return Sprite::Create(std::make_shared<Texture2D>(2, 2)); }

class SelectableTest : public ::testing::Test {
protected:
    Node* Selected() const { return ui::EventSystem::Current()->currentSelectedGameObject(); }
    // The corner point lies outside the button at the screen's centre, so this takes the selection
    // away from it.
    void PressElsewhere() {
        ui.PressAt({5, 5});
        ui.ReleaseAt({5, 5});
    }

    testing::Loop loop;
    UiTestCanvas ui;
    ui::Button& button = AddControl<ui::Button>(ui, "Button", {200, 100});
    // Bound to the Image that AddControl leaves on the button's node; it must be declared after
    // button, which it reads.
    ui::Image& image = *button.node().GetComponent<ui::Image>();
};

TEST_F(SelectableTest, CodeListenersGoWhileSceneListenersStay) {
    std::vector<std::string> calls;
    auto first = button.onClick.AddListener([&] { calls.push_back("code 1"); });
    button.onClick.AddListener([&] { calls.push_back("code 2"); });
    // Added last but called first: scene listeners run before those added by code, and
    // RemoveAllListeners leaves them in place.
    button.onClick.AddPersistentListener([&] { calls.push_back("scene"); });
    ui.Click(button.node());
    EXPECT_THAT(calls, ElementsAre("scene", "code 1", "code 2"));

    calls.clear();
    EXPECT_TRUE(button.onClick.RemoveListener(first));
    ui.Click(button.node());
    EXPECT_THAT(calls, ElementsAre("scene", "code 2"));

    calls.clear();
    button.onClick.RemoveAllListeners();
    ui.Click(button.node());
    EXPECT_THAT(calls, ElementsAre("scene"));
}

TEST_F(SelectableTest, BlockedButtonGivesNoClick) {
    struct Case {
        const char* name;
        std::function<void(bool blocked)> block;
    };
    // The group sits on the canvas, above the button, so its case blocks the button from an
    // ancestor and not through its own state.
    auto* group = ui.canvas().AddComponent<ui::CanvasGroup>();
    const Case cases[] = {
        {"not interactable", [&](bool blocked) { button.SetInteractable(!blocked); }},
        {"group not interactable", [&](bool blocked) { group->interactable = !blocked; }},
        {"component disabled", [&](bool blocked) { button.SetEnabled(!blocked); }},
        {"node inactive", [&](bool blocked) { button.node().SetActive(!blocked); }},
    };
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        c.block(true);
        ui.Click(button.node());
        EXPECT_EQ(clicks, 0);
        // Unblocking shows that the block alone held the click back, and it hands the next case a
        // working button.
        c.block(false);
        ui.Click(button.node());
        EXPECT_EQ(clicks, 1);
    }
}

TEST_F(SelectableTest, ColorTintShowsTheStateOnTheOwnGraphic) {
    button.colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button.colors.selectedColor = {0.9f, 0.9f, 0.9f, 1};
    button.colors.disabledColor = {0.2f, 0.2f, 0.2f, 0.5f};
    image.color = {1, 0.5f, 1, 1};
    EXPECT_EQ(image.tint(), ui::Color::White());

    glm::vec2 centre = UiTestCanvas::CenterOf(button.node());
    ui.PressAt(centre);
    EXPECT_EQ(image.tint(), button.colors.pressedColor);
    // The drawn colour is the image's own colour times the tint, channel by channel: green is 0.5
    // * 0.5 = 0.25. These values are exact in binary, so plain equality holds.
    EXPECT_EQ(image.DrawnColor(), (ui::Color{0.5f, 0.25f, 0.5f, 1}));
    ui.ReleaseAt(centre);
    EXPECT_EQ(image.tint(), button.colors.selectedColor);
    PressElsewhere();
    EXPECT_EQ(image.tint(), button.colors.normalColor);
    button.SetInteractable(false);
    EXPECT_EQ(image.tint(), button.colors.disabledColor);
    // The colour code set stays apart from the state.
    EXPECT_EQ(image.color, (ui::Color{1, 0.5f, 1, 1}));
}

TEST_F(SelectableTest, SpriteSwapShowsTheStateOnTheTargetGraphic) {
    auto normal = MakeSprite();
    // The icon lies over the button's centre, where the test presses, so the press reaches the
    // button through a child that is also its target graphic.
    Node& icon = ui.AddNode("Icon", {50, 50}, {0, 0}, &button.node());
    auto* target = icon.AddComponent<ui::Image>();
    target->sprite = normal;
    button.targetGraphic = target;
    button.transition = ui::Selectable::Transition::SpriteSwap;
    button.spriteState = {MakeSprite(), MakeSprite(), MakeSprite()};

    glm::vec2 centre = UiTestCanvas::CenterOf(button.node());
    ui.PressAt(centre);
    EXPECT_EQ(target->activeSprite(), button.spriteState.pressedSprite);
    ui.ReleaseAt(centre);
    EXPECT_EQ(target->activeSprite(), button.spriteState.selectedSprite);
    PressElsewhere();
    EXPECT_EQ(target->activeSprite(), normal);
    button.SetInteractable(false);
    EXPECT_EQ(target->activeSprite(), button.spriteState.disabledSprite);
    // Only the target graphic is swapped; the button's own image gets no override.
    EXPECT_EQ(image.overrideSprite, nullptr);
}

TEST_F(SelectableTest, TurningNotInteractableGivesUpTheSelection) {
    ui.Click(button.node());
    ASSERT_EQ(Selected(), &button.node());
    EXPECT_EQ(button.currentSelectionState(), ui::Selectable::SelectionState::Selected);
    button.SetInteractable(false);
    EXPECT_EQ(Selected(), nullptr);

    // Pressing it now selects nothing.
    ui.Click(button.node());
    EXPECT_EQ(Selected(), nullptr);
}

TEST_F(SelectableTest, HidingDropsTheSelectedLook) {
    auto& other = AddControl<ui::Button>(ui, "Other", {100, 100}, {0, 300});
    ui.Click(button.node());
    // The order matters: the button is hidden while selected and shown again only after the
    // selection has moved to the other one. Its state and tint must therefore be reset by the
    // hiding itself or by the return.
    button.node().SetActive(false);
    // The hidden button hears nothing of the selection moving on.
    ui.Click(other.node());
    button.node().SetActive(true);
    EXPECT_EQ(button.currentSelectionState(), ui::Selectable::SelectionState::Normal);
    EXPECT_EQ(image.tint(), button.colors.normalColor);
}

}  // namespace
}  // namespace engine::uitest
