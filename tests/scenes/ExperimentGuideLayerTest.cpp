/*
 * Builds the guide's layer on a test canvas and checks the step dialog, the pointers attached to
 * the bench's buttons and the hint bubble. The fixture makes the bench elements first, because the
 * builder takes them as anchors, and then runs a frame before the tests measure anything. The
 * tests reach the results mostly through the controller's fields, so a node that was built but
 * never handed to the controller fails them too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/laboratory/ExperimentGuideController.h"
#include "app/scenes/ExperimentGuideLayer.h"
#include "appsupport/AppTestFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using engine::Node;
using engine::ui::RectTransform;

std::string Label(const Node* node, const std::string& path) {
    Node* found = node->Find(path);
    auto* text = found ? found->GetComponent<engine::ui::Text>() : nullptr;
    return text ? text->text() : "<none>";
}

// The guide's layer built over a bench screen with its switch-specimen
// button, work bench button and two knob buttons.
class ExperimentGuideLayerTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // The controller sits on a node of its own outside the canvas; the builder gets it by
        // reference and fills in its fields.
        Node* bench = Node::Create("ExperimentBench");
        guide = bench->AddComponent<ExperimentGuideController>();
        ui.AddStretchedNode("BenchScreen");
        switchSpecimen = &ui.AddNode("SwitchSpecimenButton", {300, 100}, {300, 800});
        workBench = &ui.AddNode("WorkModeButton", {200, 100}, {0, 880});
        knobs = {&ui.AddNode("Clockwise", {150, 150}, {-200, -500}), &ui.AddNode("CouterClockwise", {150, 150}, {0, -500})};
        // The bench elements are already children of the canvas here, which gives the test for the
        // front position something to be in front of.
        scenes::BuildExperimentGuideLayer(ui.canvas(), *guide, {switchSpecimen, workBench, knobs});
        loop.Step();
    }

    engine::testing::UiTestCanvas ui;
    ExperimentGuideController* guide = nullptr;
    Node* switchSpecimen = nullptr;
    Node* workBench = nullptr;
    std::vector<Node*> knobs;
};

TEST_F(ExperimentGuideLayerTest, DialogHoldsTheEightStepsWithTheirTagsInFrontOfTheBench) {
    Node* root = guide->guideRoot.Get();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "GuideRoot");
    EXPECT_EQ(root->parent(), &ui.canvas());
    // Later siblings are drawn over earlier ones, so the root needs the highest index among the
    // canvas's children.
    EXPECT_EQ(root->GetSiblingIndex(), ui.canvas().childCount() - 1) << "drawn over everything";
    // Equal rectangles mean that the guide covers the whole canvas.
    EXPECT_EQ(RectTransform::Find(root)->ScreenRect(), RectTransform::Find(&ui.canvas())->ScreenRect());

    // Each pair holds a step's text and its node's tag, in the order of the steps. The position
    // gives the node name as well: the third pair belongs to "Text2". The last step has no tag of
    // its own and stays "Untagged".
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"欢迎来到显微镜实验室！跟着提示认识一下吧。", "GuideWelcome"},
        {"这里是目镜里看到的标本。", "GuideSlice"},
        {"点这里可以换一个标本观察。", "GuideSpecimen"},
        {"按住旋钮按钮转动准焦螺旋，直到看清标本。", "GuideKnob"},
        {"也可以拖动滑杆来对焦、调亮度、移动载物台。", "GuideSliders"},
        {"按住箭头移动载物台，寻找想看的地方。", "GuideStage"},
        {"切换10X和40X，看看放大后的样子。", "GuideScale"},
        {"看清楚了就拍张照片，再去工作台生成实验报告吧！", "Untagged"},
    };
    Node* dialog = root->Find("Dialog");
    ASSERT_NE(dialog, nullptr);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(guide->guideContentTexts.size(), steps.size());
    for (std::size_t step = 0; step < steps.size(); ++step) {
        const std::string name = "Text" + std::to_string(step);
        EXPECT_EQ(guide->guideContentTexts[step]->name(), name);
        EXPECT_EQ(Label(dialog, name), steps[step].first);
        EXPECT_EQ(dialog->Find(name)->tag(), steps[step].second);
    }
    EXPECT_EQ(Label(dialog, "SkipButton/Text"), "跳过");
    EXPECT_EQ(Label(dialog, "LastStepButton/Text"), "上一步");
    EXPECT_EQ(Label(dialog, "NextStepButton/Text"), "下一步");
    EXPECT_EQ(Label(dialog, "FinalButton/Text"), "开始实验");
}

TEST_F(ExperimentGuideLayerTest, PointersStandAtTheirElementsAndStartHidden) {
    // Each knob has one pointer at the same index, so the count is settled before the loop reads
    // both lists.
    ASSERT_EQ(guide->knobGuides.size(), knobs.size());
    for (std::size_t i = 0; i < knobs.size(); ++i) {
        // As a child of its button, a pointer keeps its place beside it wherever the button is
        // laid out.
        EXPECT_EQ(guide->knobGuides[i]->parent(), knobs[i]);
        EXPECT_FALSE(guide->knobGuides[i]->activeSelf());
    }
    ASSERT_EQ(guide->workbenchGuides.size(), 1u);
    EXPECT_EQ(guide->workbenchGuides[0]->parent(), workBench);
    Node* circle = guide->switchSpecimenCirlcle.Get();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->parent(), switchSpecimen);
    engine::Rect around = RectTransform::Find(circle)->ScreenRect();
    engine::Rect button = RectTransform::Find(switchSpecimen)->ScreenRect();
    // The circle must start further left than the button and be wider than it, so that it rings
    // the button instead of lying within it.
    EXPECT_LT(around.x, button.x);
    EXPECT_GT(around.width, button.width);
    EXPECT_FALSE(circle->activeSelf());
    EXPECT_FALSE(guide->rotateHand->activeSelf());
}

TEST_F(ExperimentGuideLayerTest, BubbleFitsItsHintAndATapHidesIt) {
    GuideTextController* bubble = guide->guideText.Get();
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->node().activeSelf());
    bubble->ShowGuide(ExperimentGuideController::ROTATE_MICROSCOPE_HINT);
    // The bubble takes its size from the new text during layout, so a frame has to pass before the
    // widths are measured.
    loop.Step();
    EXPECT_EQ(bubble->text->text(), "旋转显微镜试一下");
    float textWidth = RectTransform::Find(&bubble->text->node())->size().x;
    // Both widths are floats that come out of layout arithmetic, hence the small tolerance.
    EXPECT_NEAR(textWidth, bubble->text->preferredWidth(), 1e-3f);
    EXPECT_GT(RectTransform::Find(&bubble->node())->size().x, textWidth) << "with a margin round the text";

    // The tap lands on the bubble itself, and it must be hidden at once, with no further frame.
    ui.Click(bubble->node());
    EXPECT_FALSE(bubble->node().activeSelf());
}

}  // namespace
}  // namespace ktplox
