/*
 * Tests how simulated pointers become clicks, drags, hovers, wheel turns and selection changes on
 * a 1080 x 1920 canvas. The fixture provides the stepping loop, the canvas and a list of clicked
 * button names; helper components write the callbacks they receive into a journal owned by the
 * test, and the assertions compare whole journals, so order and absence count as much as presence.
 * A table of cases covers what may lie over a button and who then gets the click. The screen's
 * origin is at the lower left, its centre at (540, 960).
 */
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "ControlParts.h"
#include "engine/core/Log.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::UiTestCanvas;

// Members are public because the functions in the routing table call AddButton on the fixture from
// outside the class.
class EventSystemTest : public ::testing::Test {
public:
    static ui::EventSystem& Events() { return *ui::EventSystem::Current(); }

    ui::Button& AddButton(const std::string& name, glm::vec2 size, glm::vec2 position = {0, 0},
                          Node* parent = nullptr) {
        auto& button = AddControl<ui::Button>(ui, name, size, position, parent);
        // The listener keeps its own copy of the name, because the parameter is gone by the time a
        // click arrives.
        button.onClick.AddListener([this, name] { clicked.push_back(name); });
        return button;
    }

    testing::Loop loop;
    UiTestCanvas ui;
    std::vector<std::string> clicked;
};

// What reaches a button when something else may lie over it.
struct RoutingCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores
    // and has to be unique in the table.
    const char* name;
    // Arranges what lies over the button "Under" at the centre of the screen.
    void (*arrange)(EventSystemTest& test, UiTestCanvas& ui);
    const char* clicked;  // "" for no click
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const RoutingCase& routing, std::ostream* out) { *out << routing.name; }

class PointerRoutingTest : public EventSystemTest, public ::testing::WithParamInterface<RoutingCase> {};

Node& AddImage(UiTestCanvas& ui, const std::string& name, glm::vec2 size, glm::vec2 position = {0, 0},
               Node* parent = nullptr) {
    Node& node = ui.AddNode(name, size, position, parent);
    node.AddComponent<ui::Image>();
    return node;
}

Node& AddRootCanvas(const std::string& name, int sortingOrder) {
    // No parent is given, so this canvas is a root of its own and competes with the test canvas by
    // sorting order, then by which came later.
    Node* root = Node::Create(name);
    root->AddComponent<ui::Canvas>()->sortingOrder = sortingOrder;
    return *root;
}

Node& AddNestedCanvas(UiTestCanvas& ui, const std::string& name, bool overrideSorting, int sortingOrder,
                      Node* parent = nullptr) {
    Node& nested = ui.AddStretchedNode(name, parent);
    auto* canvas = nested.AddComponent<ui::Canvas>();
    // sortingOrder counts only when overrideSorting is true; the cases pass -1 with both settings
    // to show the difference.
    canvas->overrideSorting = overrideSorting;
    canvas->sortingOrder = sortingOrder;
    return nested;
}

// The lambdas capture nothing, since they have to convert to plain function pointers; what they
// need comes in as arguments. They run after "Under" has been added, so within the same canvas
// their nodes are the later siblings.
const RoutingCase ROUTING_CASES[] = {
    {"LaterSiblingOnTop", [](EventSystemTest& t, UiTestCanvas&) { t.AddButton("Over", {100, 100}); }, "Over"},
    {"TransparentBlockerSwallowsIt",
     [](EventSystemTest&, UiTestCanvas& ui) {
         // Zero alpha hides the image but leaves it a target, so it takes the hit and, having no
         // click handler, nothing is clicked.
         AddImage(ui, "Blocker", {1080, 1920}).GetComponent<ui::Image>()->color = ui::Color::Clear();
     },
     ""},
    {"ImageThatIsNoTargetLetsItThrough",
     [](EventSystemTest&, UiTestCanvas& ui) {
         AddImage(ui, "Decoration", {1080, 1920}).GetComponent<ui::Image>()->raycastTarget = false;
     },
     "Under"},
    {"InactiveNodeLetsItThrough",
     [](EventSystemTest& t, UiTestCanvas&) { t.AddButton("Over", {100, 100}).node().SetActive(false); }, "Under"},
    {"ChildGraphicReachesItsButton",
     [](EventSystemTest& t, UiTestCanvas& ui) {
         auto& over = t.AddButton("Over", {300, 300});
         AddImage(ui, "Icon", {20, 20}, {0, 0}, &over.node());
     },
     "Over"},
    {"MaskClipsWhatLiesOutsideIt",
     [](EventSystemTest& t, UiTestCanvas& ui) {
         Node& mask = AddImage(ui, "Mask", {50, 50}, {300, 0});
         mask.AddComponent<ui::Mask>();
         // The position is relative to the mask, so the button is back at the centre and covers x
         // -500 to 500 from there, but the mask lets through just 275 to 325. The tap at 0 is cut
         // off.
         t.AddButton("Over", {1000, 100}, {-300, 0}, &mask);
     },
     "Under"},
    {"MaskKeepsWhatLiesInsideIt",
     [](EventSystemTest& t, UiTestCanvas& ui) {
         Node& mask = AddImage(ui, "Mask", {50, 50});
         mask.AddComponent<ui::Mask>();
         t.AddButton("Over", {1000, 100}, {0, 0}, &mask);
     },
     "Over"},
    {"LaterCanvasOfLowerOrderIsBelow",
     [](EventSystemTest& t, UiTestCanvas&) { t.AddButton("Over", {100, 100}, {0, 0}, &AddRootCanvas("Back", -1)); },
     "Under"},
    {"LaterCanvasOfEqualOrderIsOnTop",
     [](EventSystemTest& t, UiTestCanvas&) { t.AddButton("Over", {100, 100}, {0, 0}, &AddRootCanvas("Front", 0)); },
     "Over"},
    {"DisabledCanvasTakesNothing",
     [](EventSystemTest& t, UiTestCanvas&) {
         Node& front = AddRootCanvas("Front", 1);
         t.AddButton("Over", {100, 100}, {0, 0}, &front);
         // The nested canvas stays enabled itself; switching off the one above it is enough to
         // take its button out too.
         Node::Create("Nested", &front)->AddComponent<ui::Canvas>();
         t.AddButton("NestedOver", {100, 100}, {0, 0}, front.Find("Nested"));
         front.GetComponent<ui::Canvas>()->SetEnabled(false);
     },
     "Under"},
    {"NestedCanvasSortedBelowIsBelowEarlierSiblings",
     [](EventSystemTest& t, UiTestCanvas& ui) {
         // Although added later than "Under", this subtree sorts at -1, below the test canvas, and
         // loses the tap.
         t.AddButton("Over", {100, 100}, {0, 0}, &AddNestedCanvas(ui, "Nested", true, -1));
     },
     "Under"},
    {"NestedCanvasWithoutOverrideDrawsWithItsParent",
     [](EventSystemTest& t, UiTestCanvas& ui) {
         t.AddButton("Over", {100, 100}, {0, 0}, &AddNestedCanvas(ui, "Nested", false, -1));
     },
     "Over"},
    {"NestedCanvasSortedAboveALaterRootCanvas",
     [](EventSystemTest& t, UiTestCanvas& ui) {
         Node& nested = AddNestedCanvas(ui, "Nested", true, 5);
         AddImage(ui, "Cover", {1080, 1920}, {0, 0}, &AddRootCanvas("Front", 1));
         t.AddButton("Over", {100, 100}, {0, 0}, &nested);
     },
     "Over"},
    {"NestedCanvasSortedApartInsideAnotherOne",
     [](EventSystemTest& t, UiTestCanvas& ui) {
         Node& outer = AddNestedCanvas(ui, "Outer", true, 5);
         Node& inner = AddNestedCanvas(ui, "Inner", true, 2, &outer);
         // The inner canvas is ranked by its own 2, not by the outer one's 5. The cover at 3
         // therefore lies above it and swallows the tap.
         t.AddButton("Over", {100, 100}, {0, 0}, &inner);
         AddImage(ui, "Cover", {1080, 1920}, {0, 0}, &AddRootCanvas("Front", 3));
     },
     ""},
    {"DisabledNestedCanvasHidesItsTree",
     [](EventSystemTest& t, UiTestCanvas& ui) {
         Node& nested = AddNestedCanvas(ui, "Nested", false, 0);
         t.AddButton("Over", {100, 100}, {0, 0}, &nested);
         nested.GetComponent<ui::Canvas>()->SetEnabled(false);
     },
     "Under"},
    {"RotatedButtonTakesOnlyWhatLiesInItsQuad",
     [](EventSystemTest& t, UiTestCanvas&) {
         // Upright, the square would hold the tap near its lower left corner;
         // turned by 45 degrees that corner is gone, though the tap is still
         // inside the turned square's upright bounds.
         auto& over = t.AddButton("Over", {200, 200}, {80, 80});
         // The tap is 80 away from the square's centre on both axes. Upright, the half width is
         // 100, so it lies inside; turned, the square reaches as far as |dx| + |dy| = 141.4, and
         // 80 + 80 = 160 is outside.
         over.node().transform().SetLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
     },
     "Under"},
    {"GroupThatBlocksNoRaycasts",
     [](EventSystemTest& t, UiTestCanvas& ui) {
         Node& group = ui.AddStretchedNode("Group");
         group.AddComponent<ui::CanvasGroup>()->blocksRaycasts = false;
         t.AddButton("Over", {100, 100}, {0, 0}, &group);
     },
     "Under"},
    {"GroupThatIgnoresItsParents",
     [](EventSystemTest& t, UiTestCanvas& ui) {
         Node& outer = ui.AddStretchedNode("Outer");
         outer.AddComponent<ui::CanvasGroup>()->blocksRaycasts = false;
         Node& inner = ui.AddStretchedNode("Inner", &outer);
         // blocksRaycasts keeps its default here; ignoring the parents shields the inner group
         // from the outer one's false.
         inner.AddComponent<ui::CanvasGroup>()->ignoreParentGroups = true;
         t.AddButton("Over", {100, 100}, {0, 0}, &inner);
     },
     "Over"},
};

TEST_P(PointerRoutingTest, ClickReachesTheTopmostTargetOnly) {
    AddButton("Under", {200, 200});
    GetParam().arrange(*this, ui);
    ui.Click(*Node::FindActive("Canvas/Under"));
    std::string expected = GetParam().clicked;
    if (expected.empty()) {
        EXPECT_THAT(clicked, IsEmpty());
    } else {
        EXPECT_THAT(clicked, ElementsAre(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PointerRoutingTest, ::testing::ValuesIn(ROUTING_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOverTheSameControl) {
    auto& left = AddButton("Left", {100, 100}, {-200, 0});
    auto& right = AddButton("Right", {100, 100}, {200, 0});
    glm::vec2 leftCentre = UiTestCanvas::CenterOf(left.node());
    ui.PressAt(leftCentre);
    ui.ReleaseAt(UiTestCanvas::CenterOf(right.node()));
    EXPECT_THAT(clicked, IsEmpty());

    // Wandering off and back before the release still clicks: nothing took a drag.
    ui.PressAt(leftCentre);
    ui.MoveTo(UiTestCanvas::CenterOf(right.node()));
    // Still 20 inside the button's edge: the release has to hit the same control, not the same
    // point.
    ui.ReleaseAt(leftCentre + glm::vec2(30, 0));
    EXPECT_THAT(clicked, ElementsAre("Left"));
}

TEST_F(EventSystemTest, EachPointerClicksOnItsOwn) {
    auto& left = AddButton("Left", {100, 100}, {-200, 0});
    auto& right = AddButton("Right", {100, 100}, {200, 0});
    ui.PressAt(UiTestCanvas::CenterOf(left.node()), 1);
    ui.PressAt(UiTestCanvas::CenterOf(right.node()), 2);
    // Releasing in the reverse order of pressing shows that the second pointer leaves the first
    // one's press alone; the clicks follow the releases.
    ui.ReleaseAt(UiTestCanvas::CenterOf(right.node()), 2);
    ui.ReleaseAt(UiTestCanvas::CenterOf(left.node()), 1);
    EXPECT_THAT(clicked, ElementsAre("Right", "Left"));
}

// Writes the pointer events reaching its node, with the pointer's position
// and delta for drags.
class PointerRecorder : public Component,
                        public ui::IPointerDownHandler,
                        public ui::IPointerUpHandler,
                        public ui::IPointerClickHandler,
                        public ui::IBeginDragHandler,
                        public ui::IDragHandler,
                        public ui::IEndDragHandler {
public:
    // Has to be set before the first event, as the callbacks write through it, and the vector has
    // to outlive the events.
    std::vector<std::string>* journal = nullptr;

    void OnPointerDown(ui::PointerEventData&) override { Write("down"); }
    void OnPointerUp(ui::PointerEventData&) override { Write("up"); }
    void OnPointerClick(ui::PointerEventData&) override { Write("click"); }
    void OnBeginDrag(ui::PointerEventData& data) override { Write("begin", &data); }
    void OnDrag(ui::PointerEventData& data) override { Write("drag", &data); }
    void OnEndDrag(ui::PointerEventData& data) override { Write("end", &data); }

private:
    void Write(const std::string& event, const ui::PointerEventData* data = nullptr) {
        std::string entry = node().name() + " " + event;
        // Only the drag callbacks hand in data. Just the y parts are written, cut to whole
        // numbers, which is enough for the vertical drags below.
        if (data) {
            entry += " at " + std::to_string(static_cast<int>(data->position.y)) + " by " +
                     std::to_string(static_cast<int>(data->delta.y));
        }
        journal->push_back(entry);
    }
};

TEST_F(EventSystemTest, DragStartsAtTheThresholdAndEndsAfterTheRelease) {
    std::vector<std::string> journal;
    Node& area = AddImage(ui, "Area", {400, 400});
    area.AddComponent<PointerRecorder>()->journal = &journal;
    EXPECT_FLOAT_EQ(Events().pixelDragThreshold, 10);

    ui.PressAt({540, 900});
    ui.MoveTo({540, 909});
    EXPECT_THAT(journal, ElementsAre("Area down"));
    ui.MoveTo({540, 910});
    ui.MoveTo({540, 930});
    ui.ReleaseAt({540, 930});
    // The move to 910 is exactly 10 away and gives both begin and a first drag. Its delta is 1,
    // measured from the last position 909 and not from the press at 900. The click survives
    // because the node that took the drag is also the one pressed, and end comes last with a delta
    // of 0, as the release did not move.
    EXPECT_THAT(journal, ElementsAre("Area down", "Area begin at 910 by 1", "Area drag at 910 by 1",
                                     "Area drag at 930 by 20", "Area up", "Area click", "Area end at 930 by 0"));
}

TEST_F(EventSystemTest, DragTakenByAnAncestorEndsThePressWithoutClick) {
    std::vector<std::string> journal;
    Node& list = AddImage(ui, "List", {400, 400});
    list.AddComponent<PointerRecorder>()->journal = &journal;
    // The row handles press and click but no drag, so the drag goes up to the list.
    auto& row = AddButton("Row", {400, 100}, {0, 0}, &list);
    glm::vec2 start = UiTestCanvas::CenterOf(row.node());

    ui.PressAt(start);
    EXPECT_TRUE(row.IsPressed());
    ui.MoveTo(start + glm::vec2(0, 50));
    EXPECT_FALSE(row.IsPressed());
    ui.ReleaseAt(start);
    EXPECT_THAT(clicked, IsEmpty());
    // The list gets no down or up, since the row took the press. The release at 960 jumps back
    // from 1010, hence the -50.
    EXPECT_THAT(journal, ElementsAre("List begin at 1010 by 50", "List drag at 1010 by 50", "List end at 960 by -50"));
}

// Writes the selection events reaching it.
class SelectionRecorder : public ui::Selectable {
public:
    std::vector<std::string>* journal = nullptr;

    void OnSelect(ui::BaseEventData& data) override {
        Selectable::OnSelect(data);
        journal->push_back(node().name() + " selected");
    }
    void OnDeselect(ui::BaseEventData& data) override {
        Selectable::OnDeselect(data);
        journal->push_back(node().name() + " deselected");
    }
};

TEST_F(EventSystemTest, PressMovesTheSelection) {
    std::vector<std::string> journal;
    auto& first = AddControl<SelectionRecorder>(ui, "First", {100, 100}, {-200, 0});
    auto& second = AddControl<SelectionRecorder>(ui, "Second", {100, 100}, {200, 0});
    first.journal = second.journal = &journal;

    ui.Click(first.node());
    EXPECT_EQ(Events().currentSelectedGameObject(), &first.node());
    ui.Click(first.node());
    ui.Click(second.node());
    EXPECT_EQ(Events().currentSelectedGameObject(), &second.node());
    ui.Click(ui.canvas());  // nothing there
    EXPECT_EQ(Events().currentSelectedGameObject(), nullptr);
    EXPECT_THAT(journal, ElementsAre("First selected", "First deselected", "Second selected", "Second deselected"));
}

// Throws after the base class has done its part, so the failure comes from the middle of a
// selection change.
class ThrowingOnSelect : public ui::Selectable {
public:
    void OnSelect(ui::BaseEventData& data) override {
        Selectable::OnSelect(data);
        throw std::runtime_error("select failed");
    }
};

TEST_F(EventSystemTest, HandlerThatThrowsIsLoggedAndSelectionGoesOn) {
    std::vector<std::string> logged;
    auto subscription = Log::MessageReceived().Add(
        [&](LogKind, const std::string& message, const std::string&) { logged.push_back(message); });
    std::vector<std::string> journal;
    auto& failing = AddControl<ThrowingOnSelect>(ui, "Failing", {100, 100}, {-200, 0});
    auto& other = AddControl<SelectionRecorder>(ui, "Other", {100, 100}, {200, 0});
    other.journal = &journal;

    ui.Click(failing.node());
    // The selection stands although its callback threw, and the next click can still move it.
    EXPECT_EQ(Events().currentSelectedGameObject(), &failing.node());
    EXPECT_THAT(logged, ::testing::Contains(::testing::HasSubstr("select failed")));
    ui.Click(other.node());
    EXPECT_EQ(Events().currentSelectedGameObject(), &other.node());
    EXPECT_THAT(journal, ElementsAre("Other selected"));
    // The log is shared beyond this test and the listener refers to a local vector, so the
    // subscription has to be removed before the test ends.
    Log::MessageReceived().Remove(subscription);
}

TEST_F(EventSystemTest, OnlyTheCurrentEventSystemHandlesInput) {
    AddButton("Button", {100, 100});
    auto* second = Node::Create("Second EventSystem")->AddComponent<ui::EventSystem>();
    // The one enabled last is current. The single click below shows that the earlier one stays
    // idle rather than reporting it a second time.
    EXPECT_EQ(ui::EventSystem::Current(), second);
    ui.Click(*Node::FindActive("Canvas/Button"));
    EXPECT_THAT(clicked, ElementsAre("Button"));

    // Without the last one, the one enabled before takes over.
    second->SetEnabled(false);
    ASSERT_NE(ui::EventSystem::Current(), nullptr);
    ui.Click(*Node::FindActive("Canvas/Button"));
    EXPECT_THAT(clicked, ElementsAre("Button", "Button"));
}

// Records the hover and wheel events its node receives.
class PointerJournal : public Component,
                       public ui::IPointerEnterHandler,
                       public ui::IPointerExitHandler,
                       public ui::IScrollHandler {
public:
    void OnPointerEnter(ui::PointerEventData&) override { events->push_back("enter " + node().name()); }
    void OnPointerExit(ui::PointerEventData&) override { events->push_back("exit " + node().name()); }
    void OnScroll(ui::PointerEventData& data) override {
        events->push_back("scroll " + node().name() + " " + std::to_string(static_cast<int>(data.scrollDelta.y)));
    }

    std::vector<std::string>* events = nullptr;
};

class HoverTest : public EventSystemTest {
protected:
    Node& AddJournaled(const std::string& name, glm::vec2 size, glm::vec2 position, Node* parent = nullptr) {
        Node& node = AddImage(ui, name, size, position, parent);
        node.AddComponent<PointerJournal>()->events = &events;
        return node;
    }

    std::vector<std::string> events;
};

TEST_F(HoverTest, ThePointerEntersAndLeavesWhatItMovesOver) {
    Node& panel = AddJournaled("Panel", {400, 400}, {0, 0});
    AddJournaled("Icon", {100, 100}, {100, 0}, &panel);
    AddJournaled("Other", {100, 100}, {400, 0});

    ui.MoveTo({540, 960});  // the panel, away from its icon
    ui.MoveTo({640, 960});  // onto the icon, still inside the panel
    ui.MoveTo({645, 965});  // nothing new
    ui.MoveTo({940, 960});  // onto the other
    // The icon is a child of the panel, so entering it does not leave the panel. Leaving both
    // reports the inner one first, then the panel, and only then is the next target entered.
    EXPECT_THAT(events, ElementsAre("enter Panel", "enter Icon", "exit Icon", "exit Panel", "enter Other"));

    events.clear();
    ui.PressAt({940, 960});
    ui.ReleaseAt({940, 960});  // a mouse stays over it after the click
    EXPECT_THAT(events, IsEmpty());
    ui.Leave();
    EXPECT_THAT(events, ElementsAre("exit Other"));
}

TEST_F(HoverTest, TheWheelTurnsTheNearestScrollHandlerUnderThePointer) {
    Node& panel = AddJournaled("Panel", {400, 400}, {0, 0});
    // The pointer hits the icon, which has no scroll handler, so the wheel event climbs to the
    // panel.
    AddImage(ui, "Icon", {100, 100}, {0, 0}, &panel);
    ui.ScrollAt({540, 960}, {0, 3});
    ui.ScrollAt({5, 5}, {0, 3});  // over nothing
    // ScrollAt also moves the pointer, hence the enter before the scroll and the exit when it goes
    // to an empty spot.
    EXPECT_THAT(events, ElementsAre("enter Panel", "scroll Panel 3", "exit Panel"));
}

// Writes, in each frame the primary pointer goes down, whether it is over the UI.
class PressOverUiProbe : public Component {
public:
    std::vector<bool> seen;

protected:
    void Update() override {
        // Asks in the frame of the press itself, so the answer has to be up to date by the time
        // components update.
        if (Input::GetPrimaryPointerDown()) {
            seen.push_back(ui::EventSystem::Current()->IsPointerOverUI());
        }
    }
};

TEST_F(EventSystemTest, OnlyAPressOnAnElementThatTakesInputIsOverTheUi) {
    auto* probe = Node::Create("Probe")->AddComponent<PressOverUiProbe>();
    auto& button = AddButton("Button", {200, 100}, {-300, 0});
    Node& label = AddImage(ui, "Label", {100, 50}, {0, 0}, &button.node());
    Node& picture = AddImage(ui, "Picture", {200, 100}, {300, 0});
    Node& veil = AddImage(ui, "Veil", {200, 100}, {-300, 0});
    // Veil and label share the button's centre, the veil on top; it has to let the press through
    // for the first answer to be true.
    veil.GetComponent<ui::Image>()->raycastTarget = false;

    for (glm::vec2 at : {UiTestCanvas::CenterOf(label), UiTestCanvas::CenterOf(picture), glm::vec2(540, 1800)}) {
        ui.PressAt(at);
        ui.ReleaseAt(at);
    }

    // The button's own label and the veil that takes no touch lie over the
    // button; a plain picture and the empty screen take no input.
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false, false}));
}

}  // namespace
}  // namespace engine::uitest
