/*
 * Builds the overlay that walks a new user through the experiment bench and hands its parts to
 * ExperimentGuideController. BuildExperimentGuideLayer first adds the text bubble and the hint
 * markers, some on the canvas and some as children of the bench's own buttons, and adds the dimmed
 * root with its dialog last. The dialog's texts come from GUIDE_STEPS, whose index is the step
 * number. Moving between steps and choosing what is visible are left to the guide's controller.
 */
#include "app/scenes/ExperimentGuideLayer.h"

#include <array>
#include <string>

#include "app/scenes/UIBuild.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace ktplox::scenes {
namespace {

using engine::Node;
namespace ui = engine::ui;

constexpr ui::Color INK = rgb(0.25f, 0.25f, 0.25f);
constexpr ui::Color DIM = rgb(0.0f, 0.0f, 0.0f, 0.6f);
constexpr ui::Color HINT = rgb(1.0f, 0.75f, 0.2f);

// A null tag means that the step's text node is left untagged, as for the last step.
struct GuideStep {
    const char* text;
    const char* tag;
};

// The size is tied to FINAL_STEP. An entry too many does not compile, but one too few does and
// leaves the last step with null text and tag, so change the table and FINAL_STEP together.
constexpr std::array<GuideStep, ExperimentGuideController::FINAL_STEP + 1> GUIDE_STEPS{{
    {"欢迎来到显微镜实验室！跟着提示认识一下吧。", GUIDE_WELCOME_TAG},
    {"这里是目镜里看到的标本。", GUIDE_SLICE_TAG},
    {"点这里可以换一个标本观察。", GUIDE_SPECIMEN_TAG},
    {"按住旋钮按钮转动准焦螺旋，直到看清标本。", GUIDE_KNOB_TAG},
    {"也可以拖动滑杆来对焦、调亮度、移动载物台。", GUIDE_SLIDERS_TAG},
    {"按住箭头移动载物台，寻找想看的地方。", GUIDE_STAGE_TAG},
    {"切换10X和40X，看看放大后的样子。", GUIDE_SCALE_TAG},
    {"看清楚了就拍张照片，再去工作台生成实验报告吧！", nullptr},
}};

constexpr glm::vec2 DIALOG_SIZE{920, 440};

// A marker drawn over an element of the bench and moving with it; it never
// takes a touch meant for the element.
Node* AddMarker(const std::string& name, Node* at, glm::vec2 size, glm::vec2 offset, ui::Color color) {
    Node* marker = AddRect(name, at, size, offset);
    AddImage(*marker, color)->raycastTarget = false;
    return marker;
}

GuideTextController* BuildBubble(Node& canvas) {
    // The width of 0 is a placeholder: the size fitter sets it from the text. Only the height of
    // 120 is fixed.
    Node* bubble = AddRect("GuideBubble", &canvas, {0, 120}, {0, 420});
    AddImage(*bubble, PAGE_PAPER);
    // As wide as its text plus a margin each side.
    auto* row = bubble->AddComponent<ui::HorizontalLayoutGroup>();
    row->padding = {40, 40, 0, 0};
    row->childControlHeight = true;
    bubble->AddComponent<ui::ContentSizeFitter>()->horizontalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    auto* tap = bubble->AddComponent<ui::Button>();
    auto* controller = bubble->AddComponent<GuideTextController>();
    // The listener keeps a plain pointer to the controller. Button and controller sit on the same
    // node, so they go away together.
    tap->onClick.AddPersistentListener([controller] { controller->OnGuideClick(); });
    controller->text = AddText("Text", bubble, "", 44, {0, 120}, {0, 0}, INK);
    return controller;
}

void BuildDialog(Node& root, ExperimentGuideController& guide) {
    Node* dialog = AddRect("Dialog", &root, DIALOG_SIZE);
    auto& rect = ui::RectTransform::Of(*dialog);
    rect.anchorMin = rect.anchorMax = {0.5f, 1.0f};
    AddImage(*dialog, PAGE_PAPER);
    // The texts all lie on the same spot and are all left active, so they overlap until all but
    // one are hidden. They are pushed in step order, which makes the index in guideContentTexts
    // the step number.
    for (std::size_t step = 0; step < GUIDE_STEPS.size(); ++step) {
        ui::Text* text = AddText("Text" + std::to_string(step), dialog, GUIDE_STEPS[step].text, 48,
                                 {DIALOG_SIZE.x - 100, 220}, {0, 40}, INK);
        if (GUIDE_STEPS[step].tag) {
            text->node().SetTag(GUIDE_STEPS[step].tag);
        }
        guide.guideContentTexts.push_back(&text->node());
    }
    AddButton("SkipButton", dialog, "跳过", {160, 80}, {360, 160}, PAGE_GREY);
    AddButton("LastStepButton", dialog, "上一步", {300, 110}, {-200, -140}, PAGE_GREY);
    AddButton("NextStepButton", dialog, "下一步", {300, 110}, {200, -140}, PAGE_GREEN);
    // The final button spans x -210 to 210 and so covers parts of both step buttons, which span
    // -350 to -50 and 50 to 350; it is meant to stand in their place.
    AddButton("FinalButton", dialog, "开始实验", {420, 110}, {0, -140}, PAGE_GREEN);
}

}  // namespace

void BuildExperimentGuideLayer(Node& canvas, ExperimentGuideController& guide, const ExperimentGuideAnchors& anchors) {
    guide.guideText = BuildBubble(canvas);
    guide.rotateHand = AddMarker("RotateHand", &canvas, {140, 140}, {160, 80}, HINT);
    // Pointers are appended to the guide's lists, so calling this twice for one guide would double
    // them. An anchor left null is skipped below, and its pointer is then not made.
    for (Node* knobButton : anchors.knobButtons) {
        guide.knobGuides.push_back(AddMarker("KnobGuide", knobButton, {60, 60}, {0, 110}, HINT));
    }
    if (anchors.workBenchButton) {
        guide.workbenchGuides.push_back(AddMarker("WorkBenchGuide", anchors.workBenchButton, {60, 60}, {0, -110}, HINT));
    }
    if (anchors.switchSpecimenButton) {
        Node* circle = AddMarker("SwitchSpecimenCircle", anchors.switchSpecimenButton, {0, 0}, {0, 0}, HINT);
        ui::Image* ring = circle->GetComponent<ui::Image>();
        ring->color = rgb(HINT.r, HINT.g, HINT.b, 0.45f);
        auto& rect = ui::RectTransform::Of(*circle);
        rect.StretchToParent();
        // With stretched anchors sizeDelta is added to the parent's size, so the marker reaches 20
        // beyond the button on each side: around a 200 by 80 button it is 240 by 120. It is set
        // after stretching so that it has the last word on the size.
        rect.sizeDelta = {40, 40};
        guide.switchSpecimenCirlcle = circle;
    }
    Node* root = AddPanel("GuideRoot", &canvas, DIM);
    BuildDialog(*root, guide);
    guide.guideRoot = root;
}

}  // namespace ktplox::scenes
