/*
 * Checks that layout work is done when something it reads has changed, and that a settled tree
 * costs nothing. The fixture builds a list of wrapping texts and installs a measurer that counts
 * its calls, so idle frames can be shown to measure nothing. The parameterised test applies one
 * Write at a time to a settled tree, runs a frame and compares the rects with those after a forced
 * rebuild. Both tests call Settle first, since they need a tree that is already laid out.
 */
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/FixedAdvanceTextMeasurer.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ui::ContentSizeFitter;
using ui::RectTransform;

// Counts what the layout asks it to measure.
class CountingMeasurer final : public TextMeasurer {
public:
    // Passes the request on unchanged, so the layout gets the fixed-advance metrics and the count
    // is the only addition.
    TextMetrics Measure(std::string_view content, const TextGenerationSettings& settings) const override {
        ++calls;
        return _measurer.Measure(content, settings);
    }

    // Mutable because Measure is const; the idle test sets it back to 0 after settling.
    mutable int calls = 0;

private:
    FixedAdvanceTextMeasurer _measurer;
};

// Every rect value of the canvas's tree, in pre-order.
void CollectRects(const Node& node, std::vector<float>& values) {
    // A node without a rect adds no values, but its children are still visited. A node with one
    // adds ten floats in a fixed order, so two snapshots of the same tree can be compared element
    // by element.
    if (const RectTransform* rect = RectTransform::Find(&node)) {
        for (glm::vec2 value : {rect->anchorMin, rect->anchorMax, rect->pivot, rect->anchoredPosition, rect->sizeDelta}) {
            values.push_back(value.x);
            values.push_back(value.y);
        }
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        CollectRects(*node.GetChild(i), values);
    }
}

// Write's function takes the fixture, and the fixture derives from a template over Write, so one
// of them has to be declared ahead.
class SettledLayoutTest;

// A write to something the layout reads.
struct Write {
    const char* name;
    std::function<void(SettledLayoutTest&)> apply;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Write's namespace;
// failures then show the name.
void PrintTo(const Write& write, std::ostream* out) { *out << write.name; }

// A list across the top of a 400 x 800 screen, as tall as its items: texts
// that wrap at the list's width, each as tall as its lines, one of them
// hidden, a spacer of a fixed height, a text whose fitter (to its width on
// one line) is off and a node that is not part of the UI yet.
class SettledLayoutTest : public ::testing::TestWithParam<Write> {
public:
    SettledLayoutTest() {
        Screen::SetSize(400, 800);
        // Installed before any text is added, so that the layout's measuring goes through the
        // counter.
        TextMeasurer::Install(measurer);
        list = &ui.AddNode("List", {0.0f, 0.0f});
        auto& rect = RectTransform::Of(*list);
        // Stretched between the top corners, the list is as wide as the canvas plus sizeDelta.x: a
        // delta of -200 on 400 leaves 200.
        rect.anchorMin = {0.0f, 1.0f};
        rect.anchorMax = {1.0f, 1.0f};
        rect.pivot = {0.5f, 1.0f};
        group = list->AddComponent<ui::VerticalLayoutGroup>();
        group->childForceExpandHeight = false;
        list->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        first = AddText("First", "a text that wraps over several lines of the list");
        AddText("Second", "short");
        hidden = AddText("Hidden", "shown once activated");
        hidden->node().SetActive(false);
        spacer = ui.AddNode("Spacer", {0.0f, 0.0f}, {0.0f, 0.0f}, list).AddComponent<ui::LayoutElement>();
        spacer->minHeight = 20.0f;
        unfitted = AddText("Unfitted", "fitted once its fitter is on");
        auto* fitter = unfitted->node().GetComponent<ContentSizeFitter>();
        fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
        // Turning the fitter off stops both of its fits, the vertical one from AddText included,
        // until the FitterEnabled write turns it on.
        fitter->SetEnabled(false);
        // Made with Node::Create and not through ui, to have a child of the list without a rect.
        notUi = Node::Create("NotUi", list);
    }

    ui::Text* AddText(const std::string& name, const std::string& content) {
        auto* text = ui.AddNode(name, {0.0f, 0.0f}, {0.0f, 0.0f}, list).AddComponent<ui::Text>();
        text->fontSize = 10;
        text->SetText(content);
        text->node().AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        return text;
    }

    std::vector<float> Rects() const {
        std::vector<float> values;
        CollectRects(ui.canvas(), values);
        return values;
    }

    // Lays out once, then once more to see that nothing moves.
    void Settle() { loop.Step(2); }

    // These members are public because the lambdas in WRITES reach them from outside the class.
    testing::Loop loop;
    testing::UiTestCanvas ui;
    std::shared_ptr<CountingMeasurer> measurer = std::make_shared<CountingMeasurer>();
    Node* list = nullptr;
    ui::VerticalLayoutGroup* group = nullptr;
    ui::Text* first = nullptr;
    ui::Text* hidden = nullptr;
    ui::Text* unfitted = nullptr;
    ui::LayoutElement* spacer = nullptr;
    Node* notUi = nullptr;
};

// A TEST_F on a parameterised fixture runs once and has no parameter, so GetParam must not be
// called here.
TEST_F(SettledLayoutTest, UnchangedFramesDoNoLayoutWork) {
    Settle();
    std::vector<float> settled = Rects();
    measurer->calls = 0;

    loop.Step(3);

    EXPECT_EQ(measurer->calls, 0);
    EXPECT_EQ(Rects(), settled);
}

TEST_P(SettledLayoutTest, NextFrameLaysOutAfterTheWrite) {
    Settle();
    // Twice: a write that the last layout undid, made again, needs a layout again.
    for (int round = 0; round < 2; ++round) {
        GetParam().apply(*this);
        std::vector<float> written = Rects();
        loop.Step();
        std::vector<float> laidOut = Rects();
        // The forced rebuild is the reference: if the frame did all the layout the write called
        // for, rebuilding changes no value.
        ui::LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(ui.canvas()));
        EXPECT_EQ(laidOut, Rects()) << "round " << round;
        // Checked in the first round only, because repeating a write such as spacing = 7 on a tree
        // already laid out for it changes nothing.
        if (round == 0) {
            EXPECT_NE(written, Rects()) << "the write asks nothing of the layout";
        }
    }
}

// Each entry must be able to run twice on the same tree. LaidOutRectMoved is the kind of write the
// layout undoes, ChildAdded adds a second text in the second round, and ChildDestroyed takes
// whichever child is then first.
const Write WRITES[] = {
    {"LaidOutRectMoved", [](SettledLayoutTest& t) { RectTransform::Of(t.first->node()).anchoredPosition = {5.0f, 5.0f}; }},
    {"ListNarrowed", [](SettledLayoutTest& t) { RectTransform::Of(*t.list).sizeDelta.x = -200.0f; }},
    {"GroupSpacing", [](SettledLayoutTest& t) { t.group->spacing = 7.0f; }},
    {"ElementHeight", [](SettledLayoutTest& t) { t.spacer->minHeight = 45.0f; }},
    {"ElementLeftOutOfLayout", [](SettledLayoutTest& t) { t.spacer->ignoreLayout = true; }},
    {"TextChanged", [](SettledLayoutTest& t) { t.first->SetText("now\nfour\nshort\nlines"); }},
    {"FontSize", [](SettledLayoutTest& t) { t.first->fontSize = 14; }},
    {"NodeActivated", [](SettledLayoutTest& t) { t.hidden->node().SetActive(true); }},
    {"FitterEnabled", [](SettledLayoutTest& t) { t.unfitted->node().GetComponent<ContentSizeFitter>()->SetEnabled(true); }},
    {"ChildAdded", [](SettledLayoutTest& t) { t.AddText("Added", "one more"); }},
    {"RectGiven", [](SettledLayoutTest& t) { RectTransform::Of(*t.notUi); }},
    {"ChildDestroyed", [](SettledLayoutTest& t) { Destroy(t.list->GetChild(0)); }},
    {"ScreenResized", [](SettledLayoutTest&) { Screen::SetSize(300, 800); }},
    {"CanvasScaled", [](SettledLayoutTest& t) { t.ui.canvas().GetComponent<ui::Canvas>()->SetScaleFactor(2.0f); }},
    {"AnotherMeasurer", [](SettledLayoutTest&) { TextMeasurer::Install(std::make_shared<FixedAdvanceTextMeasurer>(2.0f)); }},
};

// The names become test name suffixes, so they have to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Writes, SettledLayoutTest, ::testing::ValuesIn(WRITES),
                         [](const ::testing::TestParamInfo<Write>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::uitest
