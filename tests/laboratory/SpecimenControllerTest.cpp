/*
 * Follows a slice from the server into the eyepiece of the observatory room, with the overlay, the
 * retry button, the failure toast and the rule for overlapping loads. The tests script the
 * server's answer, make a specimen current before or after BuildRoom wires the controllers, and
 * run the loop until the slice or the button appears. Slices are served in different widths, so
 * the width on screen tells which answer was used. The last test builds no room and calls the
 * eyepiece directly.
 */
#include <gtest/gtest.h>

#include "app/foundation/AppInstance.h"
#include "app/laboratory/BaseLaboratoryController.h"
#include "app/laboratory/SpecimenController.h"
#include "engine/core/Node.h"
#include "laboratory/EyepieceFixture.h"

namespace ktplox {
namespace {

using devserver::Reply;

constexpr const char* FAILED_TOAST = "加载标本失败，请点击重试";

// The observatory room's node: the laboratory shell with its loading
// overlay and the specimen controller over the eyepiece rig.
class SpecimenControllerTest : public testing::EyepieceFixture {
protected:
    void SetUp() override {
        EyepieceFixture::SetUp();
        ServeSlice("7", 800);
    }

    // The references are set between AddComponent and the first step, so they are in place when
    // the loop first runs the controller. A specimen meant to load at start must be current before
    // this call.
    void BuildRoom() {
        loading = engine::Node::Create("Loading");
        loading->SetActive(false);
        engine::Node* room = engine::Node::Create("ObservatoryRoom");
        room->AddComponent<BaseLaboratoryController>()->loadingDialog = loading;
        panel = scenes::BuildSlicePanel(engine::Node::Create("Canvas"), sliceTexture);
        controller = room->AddComponent<SpecimenController>();
        controller->eyepieceCamera = rig.camera;
        controller->slicePanel = panel.panel;
        controller->reloadSliceImageButton = panel.reloadButton;
        loop.Step();
    }

    bool SliceShown() const { return eyepiece->sliceSprite->sprite() != nullptr; }
    // Needs a shown slice, because the sprite is dereferenced. Where both are tested in one
    // condition, SliceShown must stand first so that && stops before this.
    int SliceWidth() const { return static_cast<int>(eyepiece->sliceSprite->sprite()->TextureRect().width); }
    bool ReloadShown() const { return panel.reloadButton->node().activeSelf(); }
    // Compares the text, so toasts about other things do not count.
    std::size_t FailedToasts() const {
        std::size_t count = 0;
        for (const auto& call : scriptedHost->CallsTo("makeText")) {
            count += call.args.at(0) == FAILED_TOAST ? 1 : 0;
        }
        return count;
    }

    engine::Node* loading = nullptr;
    scenes::SlicePanel panel;
    SpecimenController* controller = nullptr;
};

TEST_F(SpecimenControllerTest, TheCurrentSpecimenLoadsAtStartUnderTheOverlay) {
    // While the guide is still due the overlay stays hidden, so this must come before the load
    // whose overlay is checked.
    AppInstance::MarkShowGuideComplete();
    // The 300 ms delay keeps the download running while the overlay is checked straight after
    // BuildRoom. The lambda is called on the spot, and the reply it returns is what gets scripted.
    server->Script(SlicePath("slow"), [&] {
        auto png = engine::ImageCodec::EncodePNG(engine::Texture2D(600, 600));
        return Reply::Raw(std::string(png.begin(), png.end())).WithDelay(std::chrono::milliseconds(300));
    }());
    SpecimenManager::Manager().SwitchSpecimen(Specimen("slow"), true);
    BuildRoom();
    EXPECT_TRUE(loading->activeSelf()) << "shown while the slice loads";
    ASSERT_TRUE(loop.RunUntil([&] { return SliceShown(); }, ANSWER_WAIT, 0.0));
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_EQ(SliceWidth(), 600);
    EXPECT_FALSE(ReloadShown());
}

TEST_F(SpecimenControllerTest, AFailedLoadOffersARetryThatShowsTheSliceOnceItWorks) {
    AppInstance::MarkShowGuideComplete();
    server->Script(SlicePath("9"), Reply::Status(404));
    SpecimenManager::Manager().SwitchSpecimen(Specimen("9"), true);
    BuildRoom();
    ASSERT_TRUE(loop.RunUntil([&] { return ReloadShown(); }, ANSWER_WAIT, 0.0));
    EXPECT_FALSE(loading->activeSelf()) << "hidden after a failure too";
    EXPECT_EQ(FailedToasts(), 1u);
    EXPECT_FALSE(SliceShown());

    // The working answer must be scripted before the click, since the click starts the second
    // load.
    ServeSlice("9", 900);
    panel.reloadButton->onClick.Invoke();
    EXPECT_FALSE(ReloadShown());
    ASSERT_TRUE(loop.RunUntil([&] { return SliceShown(); }, ANSWER_WAIT, 0.0));
    EXPECT_EQ(SliceWidth(), 900);
    EXPECT_FALSE(ReloadShown());
}

TEST_F(SpecimenControllerTest, ASpecimenChangeLoadsTheNewSliceWithoutTheOverlayBeforeTheGuideIsDone) {
    BuildRoom();
    ASSERT_TRUE(AppInstance::NeedShowGuide());
    // The room was built with no specimen chosen by this test, so it is the change itself that has
    // to start this load.
    SpecimenManager::Manager().SwitchSpecimen(Specimen("7"), true);
    EXPECT_FALSE(loading->activeSelf()) << "no overlay while the first-use guide is not complete";
    ASSERT_TRUE(loop.RunUntil([&] { return SliceShown() && SliceWidth() == 800; }, ANSWER_WAIT, 0.0));
}

TEST_F(SpecimenControllerTest, OnlyTheNewestOfOverlappingLoadsChangesTheSlice) {
    // The older load fails late, when the newer one has already been asked for. If its answer
    // still counted, the failure toast would appear; instead it completes with true and the 800
    // wide slice stays.
    server->Script(SlicePath("old"), Reply::Status(404).WithDelay(std::chrono::milliseconds(300)));
    auto older = eyepiece->UpdateSpecimen(Specimen("old"), nullptr);
    auto newer = eyepiece->UpdateSpecimen(Specimen("7"), nullptr);
    // The slice queue polls on the application clock while a download runs.
    ASSERT_TRUE(loop.RunUntil([&] { return newer.IsCompleted() && older.IsCompleted(); }, ANSWER_WAIT, 0.1));
    EXPECT_TRUE(newer.Result());
    EXPECT_TRUE(older.Result()) << "a stale answer changes nothing";
    ASSERT_TRUE(SliceShown());
    EXPECT_EQ(SliceWidth(), 800);
    EXPECT_EQ(FailedToasts(), 0u);
}

}  // namespace
}  // namespace ktplox
