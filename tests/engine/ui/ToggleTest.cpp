/*
 * Drives toggles and toggle groups with simulated clicks and direct setter calls, then checks the
 * value, the check mark and the notifications together. Every toggle gets a listener that appends
 * to one shared journal, so the order of notices across several toggles can be compared as a list.
 * The group fixture adds three toggles under one group on the canvas. Tests that depend on what a
 * group does at start-up set its options first and then step the loop once.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControlParts.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ToggleTest : public ::testing::Test {
protected:
    // A tick box with its check mark, writing its changes to the journal.
    ui::Toggle& AddToggle(const std::string& name, glm::vec2 position = {0, 0}) {
        auto& toggle = AddControl<ui::Toggle>(ui, name, {100, 100}, position);
        Node& mark = ui.AddNode("Checkmark", {60, 60}, {0, 0}, &toggle.node());
        toggle.graphic = mark.AddComponent<ui::Image>();
        // The name is captured by copy because the listener outlives the reference parameter.
        toggle.onValueChanged.AddListener(
            [this, name](bool on) { journal.push_back(name + (on ? " on" : " off")); });
        return toggle;
    }
    static bool MarkShown(const ui::Toggle& toggle) { return toggle.graphic->node().activeSelf(); }

    testing::Loop loop;
    testing::UiTestCanvas ui;
    std::vector<std::string> journal;
};

TEST_F(ToggleTest, ClickFlipsItAndShowsTheMark) {
    auto& box = AddToggle("Box");
    loop.Step();
    EXPECT_FALSE(box.isOn());
    EXPECT_FALSE(MarkShown(box));
    ui.Click(box.node());
    EXPECT_TRUE(box.isOn());
    EXPECT_TRUE(MarkShown(box));
    ui.Click(box.node());
    EXPECT_FALSE(box.isOn());
    EXPECT_FALSE(MarkShown(box));
    EXPECT_THAT(journal, ElementsAre("Box on", "Box off"));

    box.SetInteractable(false);
    ui.Click(box.node());
    EXPECT_FALSE(box.isOn());
    EXPECT_THAT(journal, ElementsAre("Box on", "Box off"));
}

TEST_F(ToggleTest, CodeNotifiesOnlyChangesAndCanStayQuiet) {
    auto& box = AddToggle("Box");
    // Of these five calls only the second is journaled: the first and third repeat the current
    // value, and the quiet ones change value and mark without calling the listener.
    box.SetIsOn(false);
    box.SetIsOn(true);
    box.SetIsOn(true);
    box.SetIsOnWithoutNotify(false);
    EXPECT_FALSE(MarkShown(box));
    box.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(MarkShown(box));
    EXPECT_THAT(journal, ElementsAre("Box on"));
}

class ToggleGroupTest : public ToggleTest {
protected:
    ToggleGroupTest() {
        group = ui.canvas().AddComponent<ui::ToggleGroup>();
        for (const char* name : {"A", "B", "C"}) {
            // The x positions become -200, 0 and 200; at 100 wide the toggles do not overlap, so a
            // click reaches just one.
            auto& tab = AddToggle(name, {static_cast<float>(tabs.size()) * 200 - 200, 0});
            tab.SetGroup(group);
            tabs.push_back(&tab);
        }
    }

    ui::ToggleGroup* group;
    std::vector<ui::Toggle*> tabs;
};

TEST_F(ToggleGroupTest, StartsWithTheFirstOnWhenNoneIs) {
    loop.Step();
    EXPECT_TRUE(tabs[0]->isOn());
    EXPECT_THAT(group->ActiveToggles(), ElementsAre(tabs[0]));
    EXPECT_THAT(journal, ElementsAre("A on"));
}

TEST_F(ToggleGroupTest, TurningOneOnTurnsTheOthersOff) {
    // The loop has not stepped, so this call and not the group's start-up gives "A on". In the
    // click that follows, A is turned off and notified before C reports itself on.
    tabs[0]->SetIsOn(true);
    ui.Click(tabs[2]->node());
    EXPECT_THAT(group->ActiveToggles(), ElementsAre(tabs[2]));
    EXPECT_FALSE(MarkShown(*tabs[0]));
    EXPECT_THAT(journal, ElementsAre("A on", "A off", "C on"));

    // The last one on stays on.
    ui.Click(tabs[2]->node());
    tabs[2]->SetIsOn(false);
    EXPECT_TRUE(tabs[2]->isOn());
    EXPECT_THAT(journal, ElementsAre("A on", "A off", "C on"));

    // The quiet setter silences the whole switch: neither "C off" nor "B on" is written, though
    // the group still moves to B.
    journal.clear();
    tabs[1]->SetIsOnWithoutNotify(true);
    EXPECT_THAT(group->ActiveToggles(), ElementsAre(tabs[1]));
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(ToggleGroupTest, AllowingSwitchOffLetsTheLastOneGo) {
    // Must be set before the step, or the group would turn A on at start-up.
    group->allowSwitchOff = true;
    loop.Step();
    EXPECT_FALSE(group->AnyTogglesOn());
    ui.Click(tabs[1]->node());
    ui.Click(tabs[1]->node());
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_THAT(journal, ElementsAre("B on", "B off"));
}

TEST_F(ToggleGroupTest, MembersAreTheActiveToggles) {
    tabs[0]->SetIsOn(true);
    tabs[1]->node().SetActive(false);
    tabs[1]->SetIsOn(true);  // not a member while inactive
    EXPECT_TRUE(tabs[0]->isOn());

    // Coming back on, it turns the others off; leaving the group frees it.
    tabs[1]->node().SetActive(true);
    EXPECT_THAT(group->ActiveToggles(), ElementsAre(tabs[1]));
    tabs[1]->SetGroup(nullptr);
    tabs[2]->SetIsOn(true);
    EXPECT_TRUE(tabs[1]->isOn());
    EXPECT_THAT(group->ActiveToggles(), ElementsAre(tabs[2]));
}

}  // namespace
}  // namespace engine::uitest
