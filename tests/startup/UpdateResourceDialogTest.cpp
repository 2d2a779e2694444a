/*
 * Drives the update dialog through its real template on a test canvas, with a scripted host
 * standing in for the platform. The tests invoke the events of ResourceManager by hand, so no
 * download runs, and then read the dialog's texts, its active flag and the recorded toast calls.
 * The manager is process-wide, so it is reset around each test, and a dialog must be shown once
 * before its texts mean anything.
 */
#include "app/startup/UpdateResourceDialogController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/foundation/FileUtils.h"
#include "app/scenes/ResourceDialogs.h"
#include "app/startup/ResourceManager.h"
#include "app/widgets/UINodeExtensions.h"
#include "appsupport/AppTestFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UpdateResourceDialogTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // The reset comes before the dialog exists, so the subscriber counts read later start from
        // a fresh manager.
        ResourceManager::ResetManager();
        dialogNode = engine::Instantiate(scenes::UpdateResourceDialogTemplate(), &ui.canvas());
    }

    void TearDown() override {
        // Null when a test has destroyed the dialog itself; that test must clear the pointer to
        // avoid a second destroy here.
        if (dialogNode) {
            engine::Destroy(dialogNode);
        }
        ResourceManager::ResetManager();
        AppTestFixture::TearDown();
    }

    void Show() {
        dialogNode->SetActive(true);
        // One frame lets the activated dialog run its start work before a test reads it.
        loop.Step();
    }

    std::string TextAt(const char* path) const {
        return dialogNode->Find(path)->GetComponent<engine::ui::Text>()->text();
    }

    void PressButton() const {
        // Invokes the handler directly, without pointer input or hit testing.
        dialogNode->Find("AlertDialog/Button")->GetComponent<engine::ui::Button>()->onClick.Invoke();
    }

    engine::Node* Bar() const { return dialogNode->Find("AlertDialog/DownloadingProcessGroup"); }

    std::vector<std::string> Toasts() const {
        std::vector<std::string> texts;
        // The message is taken from the first argument, so a recorded call without arguments would
        // break front().
        for (const auto& call : scriptedHost->CallsTo("makeText")) {
            texts.push_back(call.args.front());
        }
        return texts;
    }

    engine::testing::UiTestCanvas ui;
    engine::Node* dialogNode = nullptr;
};

TEST_F(UpdateResourceDialogTest, AFinishedPackReadsCompleteAndTheButtonCloses) {
    Show();

    EXPECT_EQ(TextAt("AlertDialog/MessageText"), "下载完成");
    EXPECT_EQ(TextAt("AlertDialog/Button/Text"), "关闭");
    // Taken before the click, to compare with the width after it.
    const float maskWidth = engine::ui::RectTransform::Of(*Bar()->Find("Process/Process")).sizeDelta.x;

    PressButton();
    loop.Step();

    EXPECT_FALSE(dialogNode->activeSelf());
    // No progress draws nothing.
    EXPECT_EQ(engine::ui::RectTransform::Of(*Bar()->Find("Process/Process")).sizeDelta.x, maskWidth);
    EXPECT_THAT(Toasts(), IsEmpty());
}

TEST_F(UpdateResourceDialogTest, ADownloadFollowsTheServiceEvents) {
    Show();
    ResourceManager& manager = ResourceManager::Manager();

    manager.startUpdateResource.Invoke();
    EXPECT_EQ(TextAt("AlertDialog/MessageText"), "正在下载扩展包");
    EXPECT_EQ(TextAt("AlertDialog/Button/Text"), "最小化");

    // This exception type adds a toast to the failure text; the next one, a plain runtime_error,
    // changes no toast, so the list stays at one entry.
    manager.updateResourceComplete.Invoke(std::make_exception_ptr(NotEnoughSpaceException("/data", 1, 2)));
    EXPECT_THAT(Toasts(), ElementsAre("空间不足，请清理空间后重试"));
    EXPECT_EQ(TextAt("AlertDialog/MessageText"), "下载失败");
    EXPECT_EQ(TextAt("AlertDialog/Button/Text"), "重试");

    manager.updateResourceComplete.Invoke(std::make_exception_ptr(std::runtime_error("reset")));
    EXPECT_THAT(Toasts(), ElementsAre("空间不足，请清理空间后重试"));
    EXPECT_EQ(TextAt("AlertDialog/MessageText"), "下载失败");

    manager.updateResourceComplete.Invoke(nullptr);
    EXPECT_EQ(TextAt("AlertDialog/MessageText"), "下载完成");
    EXPECT_EQ(TextAt("AlertDialog/Button/Text"), "关闭");
}

TEST_F(UpdateResourceDialogTest, ShowingAgainBindsAndSubscribesOnce) {
    Show();
    PressButton();
    // A second showing after a close. Binding again here would raise the counts to 2 and show the
    // toast below twice.
    Show();
    ResourceManager& manager = ResourceManager::Manager();
    EXPECT_EQ(manager.startUpdateResource.Count(), 1u);
    EXPECT_EQ(manager.updateResourceComplete.Count(), 1u);

    manager.updateResourceComplete.Invoke(std::make_exception_ptr(NotEnoughSpaceException("/data", 1, 2)));
    EXPECT_THAT(Toasts(), ElementsAre("空间不足，请清理空间后重试"));

    engine::Destroy(dialogNode);
    dialogNode = nullptr;
    // The counts are read after a frame, once the destruction has been carried out.
    loop.Step();
    EXPECT_EQ(manager.startUpdateResource.Count(), 0u);
    EXPECT_EQ(manager.updateResourceComplete.Count(), 0u);
}

TEST_F(UpdateResourceDialogTest, ProgressFillsTheMaskAndMovesTheMarker) {
    Show();
    auto* bar = Bar()->GetComponent<DownloadingProcessController>();
    engine::Node* mask = Bar()->Find("Process/Process");
    engine::Node* marker = Bar()->Find("MarkImage");
    ASSERT_TRUE(marker->activeSelf());
    EXPECT_EQ(engine::ui::RectTransform::Of(*mask->Find("Image")).sizeDelta.x, 600.0f);

    bar->UpdateProcessUI(0);
    EXPECT_EQ(engine::ui::RectTransform::Of(*mask).sizeDelta.x, 0.0f);
    EXPECT_EQ(engine::ui::RectTransform::Of(*marker).anchoredPosition.x, 0.0f);

    // Half of the 600 wide image: 600 * 50 / 100 = 300, for both the mask's width and the marker's
    // x.
    bar->UpdateProcessUI(50);
    EXPECT_EQ(engine::ui::RectTransform::Of(*mask).sizeDelta.x, 300.0f);
    EXPECT_EQ(engine::ui::RectTransform::Of(*marker).anchoredPosition.x, 300.0f);
    EXPECT_EQ(marker->Find("Text")->GetComponent<engine::ui::Text>()->text(), "50%");
}

TEST_F(UpdateResourceDialogTest, ADialogWithoutAProgressBarStillRuns) {
    // Removed before the first showing, so the dialog starts without a bar to find.
    engine::Destroy(Bar());
    loop.Step();

    Show();
    loop.Step(3);

    EXPECT_EQ(TextAt("AlertDialog/MessageText"), "下载完成");
    PressButton();
    // Read without another frame: the click itself deactivates the dialog.
    EXPECT_FALSE(dialogNode->activeSelf());
}

}  // namespace
}  // namespace ktplox
