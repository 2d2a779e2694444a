/*
 * Checks the two message boxes: one that answers yes or no, and one that is only acknowledged.
 * Each fixture builds the full-screen node with its panel, texts and buttons, then hides it. A
 * show fills the texts, stores a callback and activates the node; the next frame starts the
 * controller, and only then do the tests click. A click on a button or on the background hides the
 * box and runs the stored callbacks once.
 */
#include "app/widgets/MessageBoxController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/widgets/ConfirmMessageBoxController.h"
#include "appsupport/AppTestFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A corner of the full-screen box, outside its panel.
constexpr glm::vec2 BACKGROUND{20, 20};

class MessageBoxTestBase : public testing::AppTestFixture {
protected:
    // The full-screen box node: a transparent button over the canvas.
    engine::Node& AddBoxNode() {
        engine::Node& box = ui.AddStretchedNode("MessageBox");
        box.AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0.5f};
        // This button covers the whole screen, so a click beside the panel lands on it and counts
        // as an answer too.
        box.AddComponent<engine::ui::Button>();
        return box;
    }

    engine::Node& AddPanel(engine::Node& box) { return ui.AddNode("AlertDialog", {800, 600}, {0, 0}, &box); }

    engine::ui::Text* AddText(const std::string& name, engine::Node& parent, const std::string& text) {
        auto* label = ui.AddNode(name, {300, 60}, {0, 0}, &parent).AddComponent<engine::ui::Text>();
        label->SetText(text);
        return label;
    }

    engine::Node& AddButton(const std::string& name, engine::Node& panel, float x, const std::string& label) {
        engine::Node& button = ui.AddNode(name, {300, 120}, {x, -200}, &panel);
        button.AddComponent<engine::ui::Image>();
        button.AddComponent<engine::ui::Button>();
        // The label sits in a child named "Text", which the tests read back by the path of its
        // button.
        AddText("Text", button, label);
        return button;
    }

    void ClickBackground() {
        ui.PressAt(BACKGROUND);
        ui.ReleaseAt(BACKGROUND);
    }

    engine::testing::UiTestCanvas ui;
};

// ---- The two-button box ------------------------------------------------------

class MessageBoxControllerTest : public MessageBoxTestBase {
protected:
    void SetUp() override {
        MessageBoxTestBase::SetUp();
        engine::Node& node = AddBoxNode();
        box = node.AddComponent<MessageBoxController>();
        engine::Node& panel = AddPanel(node);
        // The title lies one level deeper here, under "TopTitle"; the one-button box has it
        // directly in the panel.
        AddText("Title", ui.AddNode("TopTitle", {800, 100}, {0, 250}, &panel), "scene title");
        AddText("MessageText", panel, "scene message");
        positive = &AddButton("PositiveButton", panel, 200, "scene yes");
        negative = &AddButton("NegativeButton", panel, -200, "scene no");
        // Hidden before any frame runs, so the controller doesn't start until a test shows the
        // box.
        node.SetActive(false);
    }

    // Each show records its answers under its own name.
    std::function<void(bool)> Recorder(const std::string& name) {
        // The name is captured by value because the callback outlives this call; the reference
        // would dangle by the time an answer comes.
        return [this, name](bool yes) { answers.push_back(name + (yes ? ":yes" : ":no")); };
    }

    void Show(const std::string& name) {
        box->ShowMessageBox("Title", "Message", "", "", Recorder(name));
        // Clicks work only after this frame.
        loop.Step();  // the box starts
    }

    std::string TextOf(const char* path) const {
        return box->node().Find(path)->GetComponent<engine::ui::Text>()->text();
    }

    bool Shown() const { return box->node().activeSelf(); }

    MessageBoxController* box = nullptr;
    engine::Node* positive = nullptr;
    engine::Node* negative = nullptr;
    std::vector<std::string> answers;
};

TEST_F(MessageBoxControllerTest, TheButtonsAnswerYesAndNoAndHideTheBox) {
    Show("a");
    ui.Click(*positive);
    EXPECT_FALSE(Shown());
    Show("b");
    ui.Click(*negative);
    EXPECT_FALSE(Shown());
    EXPECT_THAT(answers, ElementsAre("a:yes", "b:no"));
}

TEST_F(MessageBoxControllerTest, AClickAfterTheControllerIsDestroyedAnswersNothing) {
    Show("a");
    // Only the controller goes. The nodes and their buttons stay and still take the clicks, so the
    // box remains on screen and nobody answers.
    engine::Destroy(box);
    loop.Step();
    ui.Click(*positive);
    ClickBackground();
    EXPECT_THAT(answers, IsEmpty());
    EXPECT_TRUE(positive->activeInHierarchy());
}

TEST_F(MessageBoxControllerTest, TwoShowsAnsweredByTheBackgroundCallBothOnceWithNo) {
    Show("a");
    // The first show is still unanswered. Its callback is kept beside the new one, and a single
    // click answers both in the order they were added.
    Show("b");
    ClickBackground();
    EXPECT_FALSE(Shown());
    EXPECT_THAT(answers, ElementsAre("a:no", "b:no"));

    box->OnPositiveClick();
    EXPECT_THAT(answers, ElementsAre("a:no", "b:no")) << "the callbacks were one-shot";
}

TEST_F(MessageBoxControllerTest, AnActionThatShowsTheBoxAgainKeepsItsNewCallback) {
    box->ShowMessageBox("Title", "First", [this](bool yes) {
        answers.push_back(yes ? "first:yes" : "first:no");
        // Shows the box from inside its own answer. This works only if the box hides before it
        // runs the callback and doesn't drop a callback added meanwhile; otherwise the second
        // message would vanish or never be answered.
        box->ShowMessageBox("Title", "Second", Recorder("second"));
    });
    loop.Step();

    ui.Click(*positive);
    EXPECT_TRUE(Shown()) << "shown again by the first answer";
    EXPECT_EQ(TextOf("AlertDialog/MessageText"), "Second");
    ui.Click(*negative);

    EXPECT_THAT(answers, ElementsAre("first:yes", "second:no"));
    EXPECT_FALSE(Shown());
}

TEST_F(MessageBoxControllerTest, FillsTheTextsAndKeepsTheScenesLabelsForEmptyOnes) {
    box->ShowMessageBox("删除照片", "确定删除吗？", "", "", Recorder("a"));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(TextOf("AlertDialog/TopTitle/Title"), "删除照片");
    EXPECT_EQ(TextOf("AlertDialog/MessageText"), "确定删除吗？");
    // The empty labels passed above leave the texts the scene came with.
    EXPECT_EQ(TextOf("AlertDialog/PositiveButton/Text"), "scene yes");
    EXPECT_EQ(TextOf("AlertDialog/NegativeButton/Text"), "scene no");

    box->ShowMessageBox("t", "m", "删除", "取消", Recorder("b"));
    EXPECT_EQ(TextOf("AlertDialog/PositiveButton/Text"), "删除");
    EXPECT_EQ(TextOf("AlertDialog/NegativeButton/Text"), "取消");
}

TEST_F(MessageBoxControllerTest, TheShortFormSetsTheDefaultLabels) {
    box->ShowMessageBox("t", "m", Recorder("a"));
    // Unlike the long form with empty labels, the short form overwrites the scene's texts with its
    // own.
    EXPECT_EQ(TextOf("AlertDialog/PositiveButton/Text"), "确定");
    EXPECT_EQ(TextOf("AlertDialog/NegativeButton/Text"), "否");
}

TEST_F(MessageBoxControllerTest, ABoxShownByActivatingItsNodeJustHidesOnAnAnswer) {
    // Activated directly, without ShowMessageBox: there is no callback to run and the texts stay
    // as the scene has them, but a click still hides the box.
    box->node().SetActive(true);
    loop.Step();
    ui.Click(*positive);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(TextOf("AlertDialog/MessageText"), "scene message");

    // A callback added straight to the event is answered like one passed to a show; the background
    // counts as no.
    box->onMessageBoxAction.Add(Recorder("direct"));
    box->node().SetActive(true);
    loop.Step();
    ClickBackground();
    EXPECT_THAT(answers, ElementsAre("direct:no"));
}

TEST_F(MessageBoxControllerTest, WithoutPanelTheBoxStaysHiddenAndKeepsNoAction) {
    engine::Destroy(box->node().Find("AlertDialog"));
    // No frame runs after the destruction, so the show must already treat the panel as gone. It
    // then neither activates the node nor keeps the callback.
    box->ShowMessageBox("t", "m", Recorder("lost"));
    EXPECT_FALSE(Shown());

    // Activating the node by hand proves the callback was dropped: the background click hides the
    // box, yet nothing is recorded.
    box->node().SetActive(true);
    loop.Step();
    ClickBackground();
    EXPECT_FALSE(Shown());
    EXPECT_THAT(answers, IsEmpty());
}

// ---- The one-button box ------------------------------------------------------

class ConfirmMessageBoxControllerTest : public MessageBoxTestBase {
protected:
    void SetUp() override {
        MessageBoxTestBase::SetUp();
        engine::Node& node = AddBoxNode();
        box = node.AddComponent<ConfirmMessageBoxController>();
        engine::Node& panel = AddPanel(node);
        AddText("Title", panel, "scene title");
        AddText("MessageText", panel, "scene message");
        confirm = &AddButton("ConfirmButton", panel, 0, "scene ok");
        node.SetActive(false);
    }

    std::string TextOf(const char* path) const {
        return box->node().Find(path)->GetComponent<engine::ui::Text>()->text();
    }

    ConfirmMessageBoxController* box = nullptr;
    engine::Node* confirm = nullptr;
    int acknowledged = 0;
};

TEST_F(ConfirmMessageBoxControllerTest, FillsTheTextsAndAcknowledgesOnce) {
    box->ShowMessageBox("提示", "已保存", "", [this] { ++acknowledged; });
    // The two callbacks add 1 and 10, so a total of 11 means that each ran exactly once. The texts
    // are those of the later show.
    box->ShowMessageBox("提示", "已保存", "知道了", [this] { acknowledged += 10; });
    loop.Step();
    EXPECT_EQ(TextOf("AlertDialog/Title"), "提示");
    EXPECT_EQ(TextOf("AlertDialog/MessageText"), "已保存");
    EXPECT_EQ(TextOf("AlertDialog/ConfirmButton/Text"), "知道了");

    ui.Click(*confirm);
    EXPECT_FALSE(box->node().activeSelf());
    EXPECT_EQ(acknowledged, 11);
    // Called directly because the box is hidden and can't be clicked; the callbacks are used up,
    // so the sum stays.
    box->OnConfirmButtonClick();
    EXPECT_EQ(acknowledged, 11);
}

TEST_F(ConfirmMessageBoxControllerTest, TheBackgroundAcknowledgesAndAReShowKeepsItsCallback) {
    box->ShowMessageBox("t", "first", "", [this] {
        ++acknowledged;
        // Adds 10 only when the second message is acknowledged. If it ran within the first answer,
        // the count below would already be 11 instead of 1.
        box->ShowMessageBox("t", "second", "", [this] { acknowledged += 10; });
    });
    loop.Step();
    EXPECT_EQ(TextOf("AlertDialog/ConfirmButton/Text"), "scene ok");

    ui.PressAt(BACKGROUND);
    ui.ReleaseAt(BACKGROUND);
    EXPECT_EQ(acknowledged, 1);
    EXPECT_TRUE(box->node().activeSelf());
    ui.Click(*confirm);
    EXPECT_EQ(acknowledged, 11);
}

TEST_F(ConfirmMessageBoxControllerTest, AClickAfterTheControllerIsDestroyedAcknowledgesNothing) {
    box->ShowMessageBox("t", "m", "ok", [this] { ++acknowledged; });
    loop.Step();
    // Fetched before the controller is destroyed, since box can't be used afterwards while the
    // node lives on.
    engine::Node& node = box->node();
    engine::Destroy(box);
    loop.Step();
    ui.Click(*confirm);
    ClickBackground();
    EXPECT_EQ(acknowledged, 0);
    EXPECT_TRUE(node.activeSelf());
}

TEST_F(ConfirmMessageBoxControllerTest, WithoutPanelNothingShows) {
    engine::Destroy(box->node().Find("AlertDialog"));
    box->ShowMessageBox("t", "m", "ok", [this] { ++acknowledged; });
    EXPECT_FALSE(box->node().activeSelf());
    // Without a panel the show kept no callback, so even a direct confirmation has nothing to run.
    box->OnConfirmButtonClick();
    EXPECT_EQ(acknowledged, 0);
}

}  // namespace
}  // namespace ktplox
