/*
 * Runs short text scripts through HeadlessScript against a small canvas and checks what the app
 * did in response. A script is parsed whole before its first command runs, then its lines are
 * carried out in order on the test loop. The result is empty on success, or a ScriptFailure with
 * the line number and the reason. Taps, typing and drags are checked by their effect on real
 * components: click counts, field text, a slider's value and a collider hit by a ray.
 */
#include "main/HeadlessScript.h"

#include <gtest/gtest.h>

#include <string>

#include "appsupport/AppTestFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/io/Files.h"
#include "engine/media/ImageCodec.h"
#include "engine/render/FrameRenderer.h"
#include "engine/scene3d/BoxCollider.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "support/UiTestCanvas.h"
#include "widgets/PageStackTestScene.h"

namespace ktplox {
namespace {

using engine::Node;
using testing::PageStackTestScene;

// A canvas with a button "Canvas/Button" that counts its clicks and shows
// the count in "Canvas/Count", and an input field "Canvas/Field".
class HeadlessScriptTest : public testing::AppTestFixture {
protected:
    HeadlessScriptTest() {
        Node& buttonNode = ui.AddNode("Button", {200, 100}, {-300, 700});
        buttonNode.AddComponent<engine::ui::Image>();
        auto* button = buttonNode.AddComponent<engine::ui::Button>();
        auto* count = ui.AddNode("Count", {200, 100}, {0, 700}).AddComponent<engine::ui::Text>();
        count->SetText("0");
        button->onClick.AddListener([this, count] {
            ++clicks;
            count->SetText(std::to_string(clicks));
            // The error is logged after the count has gone up, so a failing click still counts as
            // a click.
            if (failOnClick) {
                engine::Log::Error("the click broke something");
            }
        });

        Node& fieldNode = ui.AddNode("Field", {600, 100}, {0, 0});
        fieldNode.AddComponent<engine::ui::Image>();
        auto* text = ui.AddStretchedNode("Text", &fieldNode).AddComponent<engine::ui::Text>();
        // The text covers the whole field, so it must not take the taps meant for the input field
        // beneath it.
        text->raycastTarget = false;
        field = fieldNode.AddComponent<engine::ui::InputField>();
        field->textComponent = text;
        // Gives the new components a frame before a script touches them.
        loop.Step();
    }

    // Each call builds a new script, so line numbers start again at 1, while the canvas, the focus
    // and the click count carry over between calls in one test.
    std::optional<ScriptFailure> Run(const std::string& text) {
        HeadlessScript script(text, (dataDir / "shots"));
        return script.Run(loop);
    }

    engine::testing::UiTestCanvas ui;
    engine::ui::InputField* field = nullptr;
    int clicks = 0;
    bool failOnClick = false;
};

TEST_F(HeadlessScriptTest, TapsReachTheButtonByNodeAndByPosition) {
    // The button's centre, 1080 x 1920 screen: x 540 - 300, y 700 above the centre, 260 from the top.
    EXPECT_EQ(Run("tap-node Canvas/Button\n"
                  "expect-text Canvas/Count 1\n"
                  "# a comment, then a blank line\n"
                  "\n"
                  "tap 240 260\n"
                  "expect-text Canvas/Count 2\n"),
              std::nullopt);
    EXPECT_EQ(clicks, 2);
}

TEST_F(HeadlessScriptTest, TypedTextReachesTheFocusedField) {
    // The tap gives the field its focus, without which type fails. Everything after the command
    // word is typed, including the blank inside the text. The expectation names the field's node,
    // although the Text component sits on its child.
    EXPECT_EQ(Run("tap-node Canvas/Field\n"
                  "type 你好 world\n"
                  "expect-text Canvas/Field 你好 world\n"),
              std::nullopt);
    EXPECT_EQ(field->text(), "你好 world");
}

TEST_F(HeadlessScriptTest, BackReachesThePageStack) {
    PageStackTestScene pages(ui);
    loop.Step();
    pages.stack->PushPage(PageStackTestScene::MakePage("First"), false);
    pages.stack->PushPage(PageStackTestScene::MakePage("Second"), true);

    EXPECT_EQ(Run("expect-node Canvas/Pages/SafeArea/Second\n"
                  "back\n"
                  "expect-node Canvas/Pages/SafeArea/First\n"),
              std::nullopt);
    // Going back removes Second from the safe area, so First is its only child and has page index
    // 0.
    EXPECT_EQ(pages.stack->GetPageIndex(pages.safeArea->GetChild(0)), 0);
    EXPECT_EQ(pages.safeArea->childCount(), 1u);
}

TEST_F(HeadlessScriptTest, WaitsRunOnTheApplicationClock) {
    const auto start = engine::Application::NowMilliseconds();
    EXPECT_EQ(Run("wait 2\n"), std::nullopt);
    // The frame that lets the app start, then 60 frames of 1/30 s.
    EXPECT_NEAR(engine::Application::NowMilliseconds() - start, 61 * 1000.0 / 30, 1);
}

TEST_F(HeadlessScriptTest, AFailingLineEndsTheRunWithItsNumberAndReason) {
    struct Case {
        std::string script;
        int line;
        std::string reason;
    } const cases[] = {
        {"tap-node Canvas/Button\n\nexpect-text Canvas/Count 5\ntap-node Canvas/Button\n", 3,
         "Canvas/Count shows \"1\", not \"5\""},
        {"expect-node Canvas/Missing\n", 1, "Canvas/Missing is not there"},
        {"type abc\n", 1, "no input field has the focus"},
        {"wait-until-node Canvas/Missing 0.5\n", 1, "Canvas/Missing did not show within 0.5 s"},
        {"shot ../outside\n", 1, "\"../outside\" is not a plain file name"},
        // A line that does not parse stops the script before anything runs.
        {"tap-node Canvas/Button\njump 1 2\n", 2, "unknown command \"jump\""},
        {"tap 1\n", 1, "tap needs 2 numbers"},
        {"wait soon\n", 1, "\"soon\" is not a number"},
        {"back now\n", 1, "too much on the line for back"},
    };
    for (const auto& c : cases) {
        // Names the script in any failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.script);
        auto failure = Run(c.script);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->line, c.line);
        EXPECT_EQ(failure->reason, c.reason);
    }
    EXPECT_EQ(clicks, 1);  // only the first script got to its tap
}

TEST_F(HeadlessScriptTest, AnInactiveNodeCannotBeTapped) {
    // The button is child 0 because the fixture's constructor adds it to the canvas first.
    ui.canvas().GetChild(0)->SetActive(false);
    auto failure = Run("tap-node Canvas/Button\n");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, "Canvas/Button is inactive");
    EXPECT_EQ(clicks, 0);
}

TEST_F(HeadlessScriptTest, AnErrorTheAppLogsFailsTheRunUnlessAllowed) {
    failOnClick = true;
    auto failure = Run("wait 0.1\ntap-node Canvas/Button\nwait 0.1\n");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->line, 2);
    EXPECT_EQ(failure->reason, "the app logged an error: the click broke something");

    // The permission stands after the tap and still covers it, so it holds for the whole script
    // and not just from its own line on.
    EXPECT_EQ(Run("tap-node Canvas/Button\nallow-errors\n"), std::nullopt);

    // Errors from the host's log (any thread) count the same.
    failOnClick = false;
    HeadlessScript script("wait 0.1\n", dataDir / "shots");
    script.ReportError("request failed");
    failure = script.Run(loop);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->line, 0);
}

TEST_F(HeadlessScriptTest, ShotsAreWrittenAsPngsOfTheScreen) {
    engine::render::FrameRenderer frames;
    engine::Application::SetRenderer(&frames);
    auto failure = Run("shot first\n");
    // The renderer is a local object, so it is taken out before the first assertion, which could
    // leave the test early and keep a dangling pointer in Application.
    engine::Application::SetRenderer(nullptr);
    ASSERT_EQ(failure, std::nullopt);

    auto bytes = engine::Files::ReadBytes(dataDir / "shots" / "first.png");
    ASSERT_TRUE(bytes);
    auto shot = engine::ImageCodec::Decode(*bytes);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), engine::Screen::Width());
    EXPECT_EQ(shot->Height(), engine::Screen::Height());
}

TEST_F(HeadlessScriptTest, ADragAcrossANodeMovesASliderToTheShareItEndsAt) {
    Node& sliderNode = ui.AddNode("Slider", {600, 60}, {0, -500});
    sliderNode.AddComponent<engine::ui::Image>();
    auto* slider = sliderNode.AddComponent<engine::ui::Slider>();
    Node& handle = ui.AddNode("Handle", {40, 60}, {0, 0}, &sliderNode);
    handle.AddComponent<engine::ui::Image>();
    slider->handleRect = &handle;
    loop.Step();

    // The drag runs from the left end of the slider to half its width, so the value should settle
    // near 0.5. The tolerance of 0.05 is 30 of the slider's 600 units.
    EXPECT_EQ(Run("drag-node Canvas/Slider 0.0 0.5 0.3\n"), std::nullopt);
    EXPECT_NEAR(slider->value(), 0.5f, 0.05f);
}

// Counts the presses that hit its node's collider through the main camera.
class TapTarget : public engine::Component {
public:
    // Grows by at most one per frame, and only in the frame in which the pointer goes down.
    int hits = 0;

protected:
    void Update() override {
        const auto* camera = engine::scene3d::Camera::main();
        if (!engine::Input::GetPrimaryPointerDown() || !camera) {
            return;
        }
        const auto hit =
            engine::scene3d::Physics::Raycast(camera->ScreenPointToRay(engine::Input::PrimaryPointerPosition()));
        // Adds 0 or 1. The empty hit is ruled out first, because only a real one has a node to
        // compare.
        hits += hit && &hit->node() == &node();
    }
};

TEST_F(HeadlessScriptTest, ATapOnA3DNodeLandsWhereTheMainCameraShowsIt) {
    Node* cameraNode = Node::Create("Main Camera");
    // Camera::main() finds the camera by this tag, and TapTarget ignores presses while there is
    // none.
    cameraNode->SetTag(engine::scene3d::Camera::MAIN_CAMERA_TAG);
    cameraNode->transform().SetPosition({0, 0, -5});
    cameraNode->AddComponent<engine::scene3d::Camera>();
    Node* part = Node::Create("Part");
    // Off the centre of the view and only 0.2 wide, so a tap at the middle of the screen would
    // miss. The hit shows that the node's position was projected through the camera.
    part->transform().SetPosition({1.5f, -1, 0});
    part->AddComponent<engine::scene3d::BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    auto* target = part->AddComponent<TapTarget>();

    EXPECT_EQ(Run("tap-node Part\n"), std::nullopt);
    EXPECT_EQ(target->hits, 1);

    // The camera stands at z -5 and looks towards positive z, so a part at z -6 has no point on
    // the screen and the tap is refused.
    part->transform().SetPosition({0, 0, -6});
    auto failure = Run("tap-node Part\n");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, "Part is behind the main camera");
}

}  // namespace
}  // namespace ktplox
