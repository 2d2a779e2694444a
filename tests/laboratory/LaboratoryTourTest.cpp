/*
 * Tests the marks of the guided tour over the laboratory: they are hidden on entry, and each
 * completes either by its own wait or by a tap. SetUp logs in and enters the scene, so the marks
 * exist before a test looks them up. The completion tests count calls of onNext and pass time with
 * Wait, which runs four frames for each second.
 */
#include <gtest/gtest.h>

#include <string>

#include "LaboratorySceneFixture.h"
#include "app/laboratory/GuidePointController.h"
#include "app/laboratory/LaboratoryGuideController.h"

namespace ktplox {
namespace {

constexpr const char* TOUR_CANVAS = "BenchSwitcher/Canvas";

class LaboratoryTourTest : public testing::LaboratorySceneFixture {
protected:
    void SetUp() override {
        LaboratorySceneFixture::SetUp();
        LogIn();
        EnterLaboratory();
    }

    // Null when the node or its controller is absent, so callers assert the result before using
    // it.
    GuidePointController* Mark(const std::string& name) const {
        engine::Node* node = Find(std::string(TOUR_CANVAS) + "/" + name);
        return node ? node->GetComponent<GuidePointController>() : nullptr;
    }

    // Frames of a quarter second, below the cap of a frame time.
    void Wait(double seconds) { loop.Step(static_cast<int>(seconds * 4), 0.25); }
};

TEST_F(LaboratoryTourTest, EnteringShowsNoMarkAndNoBlocker) {
    engine::Node* canvas = Find(TOUR_CANVAS);
    ASSERT_NE(canvas, nullptr);
    std::size_t marks = 0;
    for (std::size_t i = 0; i < canvas->childCount(); ++i) {
        const engine::Node* child = canvas->GetChild(i);
        EXPECT_FALSE(child->activeSelf()) << child->name();
        marks += child->GetComponent<GuidePointController>() ? 1 : 0;
    }
    EXPECT_EQ(marks, LaboratoryGuideController::GUIDE_POINT_COUNT);
    // The canvas holds two more children than marks, and the loop above requires them to be
    // inactive too.
    EXPECT_EQ(canvas->childCount(), LaboratoryGuideController::GUIDE_POINT_COUNT + 2);
    EXPECT_FALSE(LaboratoryGuideController::IsGuiding());
    EXPECT_EQ(LaboratoryGuideController::Current(),
              Find("BenchSwitcher")->GetComponent<LaboratoryGuideController>());

    // Entering again rebuilds the scene, so the canvas is looked up anew instead of through the
    // old pointer.
    EnterLaboratory();
    for (std::size_t i = 0; i < Find(TOUR_CANVAS)->childCount(); ++i) {
        EXPECT_FALSE(Find(TOUR_CANVAS)->GetChild(i)->activeSelf());
    }
}

TEST_F(LaboratoryTourTest, ATimedMarkCompletesByItselfOnceAndIgnoresTaps) {
    GuidePointController* mark = Mark("SpecimenTitleGuide");
    ASSERT_NE(mark, nullptr);
    ASSERT_EQ(mark->autoWaitSeconds, 3.0f);
    int next = 0;
    mark->onNext = [&] { ++next; };

    mark->ShowGuide(true);
    // A frame of zero length lets the mark start without using up any of its wait.
    loop.Step(1, 0.0);
    Click(std::string(TOUR_CANVAS) + "/SpecimenTitleGuide");
    // Ten frames of 0.25 make 2.5 seconds, short of the 3 second wait; the four frames of the next
    // Wait carry it past.
    Wait(2.5);
    EXPECT_TRUE(mark->node().activeSelf());
    EXPECT_EQ(next, 0);
    Wait(1.0);
    EXPECT_FALSE(mark->node().activeSelf());
    EXPECT_EQ(next, 1);

    // Its wait was set when it started; shown again, it no longer counts.
    mark->ShowGuide(true);
    // Five seconds exceed the first wait of 3, so a restarted timer would have hidden the mark and
    // raised the count to 2.
    Wait(5);
    EXPECT_TRUE(mark->node().activeSelf());
    EXPECT_EQ(next, 1);
}

TEST_F(LaboratoryTourTest, AMarkWithoutAWaitCompletesOnATap) {
    GuidePointController* mark = Mark("ChoiceSpecimenGuide");
    ASSERT_NE(mark, nullptr);
    // A wait of zero or less means that no timer runs, so the ten seconds below change nothing.
    ASSERT_LE(mark->autoWaitSeconds, 0.0f);
    int next = 0;
    mark->onNext = [&] { ++next; };

    mark->ShowGuide(true);
    Wait(10);
    EXPECT_TRUE(mark->node().activeSelf());
    // The tap must both hide the mark and call onNext once.
    Click(std::string(TOUR_CANVAS) + "/ChoiceSpecimenGuide");

    EXPECT_FALSE(mark->node().activeSelf());
    EXPECT_EQ(next, 1);
}

}  // namespace
}  // namespace ktplox
