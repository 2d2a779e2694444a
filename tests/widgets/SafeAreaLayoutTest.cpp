/*
 * Checks how widgets fit themselves to the screen: rects kept out of the insets, a top bar, a
 * group of rects, elements adjusted on tall screens, and a list whose iOS entries are hidden. The
 * tests build nodes on the fixture's canvas, set Screen's safe area where it matters, and then
 * either call the resize method directly or step the loop so that the component acts by itself.
 * Expected values follow from the starting numbers and the insets, so change them together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/widgets/AutoAdjustUIElement.h"
#include "app/widgets/PlatformObjectController.h"
#include "app/widgets/PlatformSpecLayoutController.h"
#include "app/widgets/TopBarSafeAreaAutoResizer.h"
#include "app/widgets/VerticalSafeAreaAutoResizeGroup.h"
#include "app/widgets/VerticalSafeAreaAutoResizer.h"
#include "appsupport/AppTestFixture.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using engine::Rect;
using engine::Screen;
using engine::ui::RectTransform;

// On the default 1080 x 1920 screen: 80 pixels inset at the top and at the bottom.
constexpr Rect NOTCHED{0, 80, 1080, 1760};
// 80 at the top, none at the bottom.
constexpr Rect TOP_ONLY{0, 80, 1080, 1840};

class SafeAreaLayoutTest : public testing::AppTestFixture {
protected:
    // Position comes before size here, as in the case tables, while AddNode takes the size first.
    // Both are vec2, so swapping them would still compile.
    RectTransform& AddRect(const std::string& name, glm::vec2 position, glm::vec2 size, engine::Node* parent = nullptr) {
        return RectTransform::Of(ui.AddNode(name, size, position, parent));
    }

    engine::testing::UiTestCanvas ui;
};

struct AnchoringCase {
    std::string name;
    float anchorMinY;
    float anchorMaxY;
    glm::vec2 position;
    glm::vec2 size;
    Rect safeArea;
    // True moves the rect only if it reaches into the inset; false moves it even when it is clear,
    // as from -120 to -200.
    bool only;
    // Zero shifts the rect by the inset: -50 - 80 = -130. A margin above zero instead places it at
    // inset plus margin from its anchor: 20 gives -(80 + 20) = -100 at the top, and 15 gives 80 +
    // 15 = 95 at the bottom.
    float topMargin;
    float bottomMargin;
    glm::vec2 expectedPosition;
    glm::vec2 expectedSize;
};

TEST_F(SafeAreaLayoutTest, ResizeTransformForSafeAreaFollowsTheVerticalAnchoring) {
    // The anchors pick the rule: both at 1 goes down, both at 0 goes up, 0 to 1 lowers the upper
    // edge alone, and 0.5 stays put even with margins. In the stretched rows the size changes by
    // twice the move: position -45 with size -90 puts the upper edge at -45 - 45 = -90 and keeps
    // the lower one at -45 + 45 = 0.
    const std::vector<AnchoringCase> cases = {
        {"top, clear of the inset, only when out", 1, 1, {7, -120}, {50, 40}, NOTCHED, true, 0, 0, {7, -120}, {50, 40}},
        {"top, clear of the inset, always", 1, 1, {7, -120}, {50, 40}, NOTCHED, false, 0, 0, {7, -200}, {50, 40}},
        {"top, inside the inset", 1, 1, {7, -50}, {50, 40}, NOTCHED, true, 0, 0, {7, -130}, {50, 40}},
        {"top with a margin", 1, 1, {7, -50}, {50, 40}, NOTCHED, true, 20, 0, {7, -100}, {50, 40}},
        // Upper edge at -10, lower edge at 0: the upper edge comes down.
        {"stretched", 0, 1, {7, -5}, {0, -10}, NOTCHED, true, 0, 0, {7, -45}, {0, -90}},
        {"stretched with a margin", 0, 1, {7, -5}, {0, -10}, NOTCHED, true, 30, 0, {7, -55}, {0, -110}},
        {"stretched, clear of the inset", 0, 1, {7, -100}, {0, -200}, NOTCHED, true, 0, 0, {7, -100}, {0, -200}},
        {"stretched, always", 0, 1, {7, -100}, {0, -200}, NOTCHED, false, 0, 0, {7, -140}, {0, -280}},
        {"bottom, inside the inset", 0, 0, {7, 30}, {50, 40}, NOTCHED, true, 0, 0, {7, 110}, {50, 40}},
        {"bottom, clear of the inset", 0, 0, {7, 100}, {50, 40}, NOTCHED, true, 0, 0, {7, 100}, {50, 40}},
        {"bottom, always", 0, 0, {7, 100}, {50, 40}, NOTCHED, false, 0, 0, {7, 180}, {50, 40}},
        {"bottom with a margin", 0, 0, {7, 30}, {50, 40}, NOTCHED, true, 0, 15, {7, 95}, {50, 40}},
        {"bottom without a bottom inset", 0, 0, {7, 30}, {50, 40}, TOP_ONLY, false, 0, 15, {7, 30}, {50, 40}},
        {"centred", 0.5f, 0.5f, {7, -50}, {50, 40}, NOTCHED, false, 20, 15, {7, -50}, {50, 40}},
    };
    for (const AnchoringCase& c : cases) {
        RectTransform& rect = AddRect(c.name, c.position, c.size);
        rect.anchorMin = {0.5f, c.anchorMinY};
        rect.anchorMax = {0.5f, c.anchorMaxY};
        Screen::SetSafeArea(c.safeArea);
        VerticalSafeAreaAutoResizer::ResizeTransformForSafeArea(rect, c.safeArea, c.only, c.topMargin,
                                                                c.bottomMargin);
        EXPECT_EQ(rect.anchoredPosition, c.expectedPosition) << c.name;
        EXPECT_EQ(rect.sizeDelta, c.expectedSize) << c.name;
    }
}

TEST_F(SafeAreaLayoutTest, ResizeRectMovesOrGrowsOnlyWhenThereIsATopInset) {
    RectTransform& rect = AddRect("Panel", {0, -50}, {50, 40});
    rect.anchorMin = rect.anchorMax = {0.5f, 1};
    auto* resizer = rect.node().AddComponent<VerticalSafeAreaAutoResizer>();

    // The safe area's y counts from the top, so y = 0 with height 1840 leaves the 80 pixels at the
    // bottom, which must not move this rect.
    Screen::SetSafeArea({0, 0, 1080, 1840});
    resizer->ResizeRect();
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(0, -50));

    Screen::SetSafeArea(NOTCHED);
    resizer->ResizeRect();
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(0, -130));

    // Starts from the -130 of the call before. In this mode the inset goes into the height, 40 +
    // 80 = 120, and the position stays.
    resizer->resizeHeight = true;
    resizer->ResizeRect();
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(0, -130));
    EXPECT_EQ(rect.sizeDelta, glm::vec2(50, 120));
}

TEST_F(SafeAreaLayoutTest, ResizeTopBarGrowsTheBarAndMovesTheTitleAndItsCompanionsHalfway) {
    RectTransform& bar = AddRect("TopBar", {0, 0}, {1080, 150});
    RectTransform& title = AddRect("Title", {0, -40}, {400, 60}, &bar.node());
    RectTransform& back = AddRect("Back", {-400, -40}, {60, 60}, &bar.node());
    engine::Node* plain = engine::Node::Create("NoRect", &bar.node());
    auto* resizer = bar.node().AddComponent<TopBarSafeAreaAutoResizer>();
    resizer->centerTitle = &title.node();
    resizer->verticalFitObjects = {&back.node(), plain, nullptr};

    Screen::SetSafeArea(NOTCHED);
    resizer->ResizeTopBar();
    // The bar takes the whole inset, 150 + 80 = 230, but its children only half of it: -40 - 80 /
    // 2 = -80.
    EXPECT_EQ(bar.sizeDelta, glm::vec2(1080, 230));
    EXPECT_EQ(title.anchoredPosition, glm::vec2(0, -80));
    EXPECT_EQ(back.anchoredPosition, glm::vec2(-400, -80));

    title.anchoredPosition.y = 80;  // no lower than the inset: nothing to do
    // The title's position decides for the whole bar: height and companions stay as they are too,
    // although the inset is still there.
    resizer->ResizeTopBar();
    EXPECT_EQ(bar.sizeDelta, glm::vec2(1080, 230));
    EXPECT_EQ(back.anchoredPosition, glm::vec2(-400, -80));
}

TEST_F(SafeAreaLayoutTest, AGroupStopsAtTheFirstEntryThatAdjustsItself) {
    std::vector<RectTransform*> rects;
    for (const char* name : {"First", "Own", "Third"}) {
        RectTransform& rect = AddRect(name, {0, -50}, {50, 40});
        rect.anchorMin = rect.anchorMax = {0.5f, 1};
        rects.push_back(&rect);
    }
    // An entry with its own resizer ends the group's walk instead of being skipped, so Third stays
    // at -50 as well. First gets the group's margin: -(80 + 10) = -90.
    rects[1]->node().AddComponent<VerticalSafeAreaAutoResizer>();
    auto* group = ui.canvas().AddComponent<VerticalSafeAreaAutoResizeGroup>();
    group->topMargin = 10;
    for (RectTransform* rect : rects) {
        group->childs.emplace_back(&rect->node());
    }

    Screen::SetSafeArea({0, 0, 1080, 1840});
    group->ResizeChildRects();
    EXPECT_EQ(rects[0]->anchoredPosition.y, -50) << "moved without a top inset";

    Screen::SetSafeArea(NOTCHED);
    group->ResizeChildRects();
    EXPECT_EQ(rects[0]->anchoredPosition.y, -90);
    EXPECT_EQ(rects[1]->anchoredPosition.y, -50);
    EXPECT_EQ(rects[2]->anchoredPosition.y, -50);

    group->childs = {nullptr, &rects[2]->node()};
    group->ResizeChildRects();
    EXPECT_EQ(rects[2]->anchoredPosition.y, -50) << "went on past a missing entry";
}

struct TallScreenCase {
    Rect safeArea;
    float scale;
    // Zero for width or height keeps that side of the rect: 300 and 0 turn 50 x 40 into 300 x 40.
    float width;
    float height;
    glm::vec3 expectedScale;
    glm::vec2 expectedSize;
};

TEST_F(SafeAreaLayoutTest, AutoAdjustActsOnlyAboveSeventeenToNine) {
    // At a width of 1080 the limit is 1080 * 17 / 9 = 2040. The first row sits on it and must not
    // act; 2041 is the first whole height that does.
    const std::vector<TallScreenCase> cases = {
        {{0, 0, 1080, 2040}, 2, 300, 0, {1, 1, 1}, {50, 40}},  // exactly 17:9
        {{0, 0, 1080, 2041}, 2, 300, 0, {2, 2, 2}, {300, 40}},
        {{0, 0, 1080, 2340}, 1, 0, 90, {1, 1, 1}, {50, 90}},
        {{0, 0, 1080, 2340}, 1, 0, 0, {1, 1, 1}, {50, 40}},
    };
    for (const TallScreenCase& c : cases) {
        Screen::SetSafeArea(c.safeArea);
        RectTransform& rect = AddRect("Element", {0, 0}, {50, 40});
        auto* adjust = rect.node().AddComponent<AutoAdjustUIElement>();
        adjust->scale = c.scale;
        adjust->width = c.width;
        adjust->height = c.height;
        // The component does its work in this frame, so the safe area and its fields have to be
        // set before.
        loop.Step();
        EXPECT_EQ(rect.node().transform().localScale(), c.expectedScale) << c.safeArea.height;
        EXPECT_EQ(rect.sizeDelta, c.expectedSize) << c.safeArea.height;
    }
}

TEST_F(SafeAreaLayoutTest, IOSEntriesAreHiddenAndTheListClosesUpOverThem) {
    RectTransform& list = AddRect("List", {0, 0}, {500, 400});
    struct Entry {
        float height;
        float y;
        bool iOS;
    };
    std::vector<RectTransform*> entries;
    // Hiding the first entry, 100 high, moves the others up by 100, from -150 to -50 and from -200
    // to -100, and shrinks the list from 400 to 300. The hidden entry keeps its own position.
    for (const Entry& e : {Entry{100, -100, true}, Entry{50, -150, false}, Entry{60, -200, false}}) {
        RectTransform& entry = AddRect("Entry", {0, e.y}, {500, e.height}, &list.node());
        auto* platform = entry.node().AddComponent<PlatformObjectController>();
        platform->targetPlatform = e.iOS ? AvalaiblePlatform::IOS : AvalaiblePlatform::Android;
        entries.push_back(&entry);
    }
    engine::Node::Create("NoRect", &list.node());
    list.node().AddComponent<PlatformSpecLayoutController>();
    loop.Step();

    EXPECT_FALSE(entries[0]->node().activeSelf());
    EXPECT_TRUE(entries[1]->node().activeSelf());
    EXPECT_EQ(entries[0]->anchoredPosition.y, -100);
    EXPECT_EQ(entries[1]->anchoredPosition.y, -50);
    EXPECT_EQ(entries[2]->anchoredPosition.y, -100);
    EXPECT_EQ(list.sizeDelta.y, 300);

    // Hiding is not done just once at the start: activating the entry switches it off again at
    // once, without another frame.
    entries[0]->node().SetActive(true);
    EXPECT_FALSE(entries[0]->node().activeSelf()) << "an iOS entry came back when enabled";
}

}  // namespace
}  // namespace ktplox
