/*
 * Drives an EditText field through simulated clicks and frames against a scripted host, and checks
 * how the field gives up its focus once the soft keyboard closes. The scripted height of the
 * visible frame decides whether the keyboard counts as up, and the number of queries for it shows
 * how often the field looks. A click selects the field and starts the check; loop.Step then moves
 * time on in frames of a tenth of a second. Tests that compare query counts after a click clear or
 * note the count first, so that queries made earlier don't disturb the result.
 */
#include "app/widgets/EditText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "appsupport/AppTestFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

constexpr const char* DISPLAY_FRAME = "getWindowVisibleDisplayFrame";
constexpr int SCREEN_HEIGHT = 1920;  // the engine's default screen
constexpr double FRAME = 0.1;

class EditTextTest : public testing::AppTestFixture {
protected:
    EditText& AddField(const std::string& name, glm::vec2 position) {
        auto& node = ui.AddNode(name, {400, 100}, position);
        node.AddComponent<engine::ui::Image>();
        return *node.AddComponent<EditText>();
    }

    // The keyboard counts as up when the visible frame is shorter than the screen: 1000 of 1920
    // leaves 920 covered, the full 1920 leaves nothing.
    void SetKeyboardUp(bool up) { scriptedHost->SetNumber(DISPLAY_FRAME, up ? 1000 : SCREEN_HEIGHT); }

    std::size_t Queries() const { return scriptedHost->CountOf(DISPLAY_FRAME); }

    static engine::Node* Selected() { return engine::ui::EventSystem::Current()->currentSelectedGameObject(); }

    engine::testing::UiTestCanvas ui;
    // Built through ui, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    EditText& field = AddField("Field", {0, 200});
};

TEST_F(EditTextTest, KeyboardHeightIsTheScreenLessTheVisibleFrameAndHostFailuresReachTheCaller) {
    EXPECT_EQ(field.KeyboardHeight(), 0) << "an unscripted host covers nothing";
    SetKeyboardUp(true);
    EXPECT_EQ(field.KeyboardHeight(), SCREEN_HEIGHT - 1000);
    EXPECT_TRUE(field.IsKeyboardVisible());
    SetKeyboardUp(false);
    EXPECT_FALSE(field.IsKeyboardVisible());

    scriptedHost->Fail(DISPLAY_FRAME);
    EXPECT_THROW(BridgeUtils::WindowVisibleDisplayFrameHeight(), host::HostError);
}

TEST_F(EditTextTest, OffTheDeviceNoCheckRuns) {
    // The other tests keep the platform the fixture gives them, and there the queries do run.
    engine::Application::SetPlatform(engine::RuntimePlatform::Editor);
    SetKeyboardUp(false);
    ui.Click(field.node());
    loop.Step(20, FRAME);
    EXPECT_EQ(Queries(), 0u);
    EXPECT_TRUE(field.IsSelected());
    EXPECT_TRUE(field.isFocused());
}

TEST_F(EditTextTest, ClosingTheKeyboardTakesTheFocusWithinHalfASecond) {
    AppLogger::Default().SetLogEnable(true);
    SetKeyboardUp(true);
    ui.Click(field.node());
    ASSERT_TRUE(field.isFocused());
    loop.Step(12, FRAME);
    EXPECT_TRUE(field.IsSelected()) << "deselected while the keyboard is up";

    SetKeyboardUp(false);
    // Five frames make half a second, one full interval of the check, so a look falls within them
    // wherever the interval stood.
    loop.Step(5, FRAME);
    EXPECT_FALSE(field.IsSelected());
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(Selected(), nullptr);
    EXPECT_NE(LoggedText().find("input keyboard is hide, deselect edit text\n"), std::string::npos);
    EXPECT_NE(LoggedText().find("OnDeselect: Canvas/Field\n"), std::string::npos);

    const auto queries = Queries();
    loop.Step(10, FRAME);
    EXPECT_EQ(Queries(), queries) << "the check goes on after the focus is gone";
}

TEST_F(EditTextTest, WhileTheKeyboardIsUpTheHostIsAskedEveryHalfSecond) {
    SetKeyboardUp(true);
    ui.Click(field.node());
    scriptedHost->ClearCalls();
    loop.Step(12, FRAME);
    // 12 frames are 1.2 s, room for two looks half a second apart but not for a third.
    EXPECT_EQ(Queries(), 2u);
}

TEST_F(EditTextTest, AKeyboardThatNeverShowsIsAskedForEachFrameUntilTheFocusGoes) {
    SetKeyboardUp(false);
    ui.Click(field.node());
    scriptedHost->ClearCalls();
    loop.Step(10, FRAME);
    // Until the keyboard has been seen up, a covered height of zero doesn't count as closing: the
    // focus stays and the check asks again in each of the 10 frames.
    EXPECT_EQ(Queries(), 10u);
    EXPECT_TRUE(field.isFocused());

    ui.Click(ui.canvas());  // nothing selectable there
    ASSERT_FALSE(field.IsSelected());
    scriptedHost->ClearCalls();
    loop.Step(10, FRAME);
    EXPECT_EQ(Queries(), 0u);
}

TEST_F(EditTextTest, FocusMovedToAnotherFieldMovesTheCheckWithIt) {
    EditText& other = AddField("Other", {0, -200});
    SetKeyboardUp(true);
    ui.Click(field.node());
    loop.Step(3, FRAME);
    ui.Click(other.node());
    EXPECT_FALSE(field.isFocused());
    EXPECT_TRUE(other.IsSelected());

    scriptedHost->ClearCalls();
    loop.Step(12, FRAME);
    // If the first field's check had gone on beside the new one, the count would be about 4.
    EXPECT_EQ(Queries(), 2u) << "one check every half second";

    SetKeyboardUp(false);
    loop.Step(5, FRAME);
    EXPECT_FALSE(other.IsSelected());
    EXPECT_FALSE(other.isFocused());
}

TEST_F(EditTextTest, AFailingHostQueryEndsTheCheckAndTheFieldKeepsWorking) {
    std::vector<engine::LogKind> logged;
    engine::Log::MessageReceived().Add(
        [&](engine::LogKind kind, const std::string&, const std::string&) { logged.push_back(kind); });
    scriptedHost->Fail(DISPLAY_FRAME);
    ui.Click(field.node());
    loop.Step(10, FRAME);
    // The exception ends the check at its first query; a check still running would have asked
    // again within the ten frames.
    EXPECT_EQ(Queries(), 1u);
    EXPECT_EQ(logged, std::vector<engine::LogKind>{engine::LogKind::Exception});

    engine::Input::PushText("hi");
    loop.Step();
    EXPECT_TRUE(field.IsSelected());
    EXPECT_EQ(field.text(), "hi");
}

}  // namespace
}  // namespace ktplox
