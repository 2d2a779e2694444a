/*
 * Lays out the resource update dialog as a prefab: a dimmed page with a message, a progress bar
 * and one button. The texts are left empty, and the controllers added to the root and to the bar
 * work on the nodes built here. The bar shows progress by widening a mask over a full-size fill.
 */
#include "app/scenes/ResourceDialogs.h"

#include "app/scenes/UIBuild.h"
#include "app/startup/DownloadingProcessController.h"
#include "app/startup/UpdateResourceDialogController.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace ktplox::scenes {

namespace {

using engine::Node;
namespace ui = engine::ui;

constexpr glm::vec2 PROGRESS_BAR_SIZE{600, 40};

// Pinned to the parent's left edge, so an x or a width counts from there.
void PinLeft(Node& node) {
    auto& rect = ui::RectTransform::Of(node);
    rect.anchorMin = {0.0f, 0.5f};
    rect.anchorMax = {0.0f, 0.5f};
    rect.pivot = {0.0f, 0.5f};
}

// The fill sits in a mask that starts empty; the marker rides its edge.
void AddProgressBar(Node* parent) {
    Node* group = AddRect("DownloadingProcessGroup", parent, PROGRESS_BAR_SIZE, {0, 0});
    AddImage(*group, PAGE_FIELD);
    auto* bar = group->AddComponent<DownloadingProcessController>();
    bar->showProcessMarkImage = true;

    Node* track = AddStretched("Process", group);
    // This outer node and the mask inside it share a name, so a path to the mask has to go through
    // both levels.
    Node* mask = AddRect("Process", track, {0, PROGRESS_BAR_SIZE.y});
    PinLeft(*mask);
    mask->AddComponent<ui::Mask>()->showMaskGraphic = false;
    AddImage(*mask, PAGE_GREEN);
    // The fill keeps its full 600 units while only the mask's width changes, so it is uncovered
    // and not stretched. A mask 300 wide shows the left half.
    Node* fill = AddRect("Image", mask, PROGRESS_BAR_SIZE);
    PinLeft(*fill);
    AddImage(*fill, PAGE_GREEN);

    Node* marker = AddRect("MarkImage", group, {120, 60}, {0, 60});
    // Anchored to the same left edge as the mask, so the mask's width can serve as the marker's x:
    // 300 puts it at the middle of the bar.
    auto& markerRect = ui::RectTransform::Of(*marker);
    markerRect.anchorMin = {0.0f, 0.5f};
    markerRect.anchorMax = {0.0f, 0.5f};
    AddImage(*marker, PAGE_INK);
    AddText("Text", marker, "", 32, {120, 60}, {0, 0}, PAGE_PAPER);
}

void BuildUpdateResourceDialog(Node& root) {
    ui::RectTransform::Of(root).StretchToParent();
    AddImage(root, PAGE_DIM);
    Node* alert = AddRect("AlertDialog", &root, {900, 600});
    AddImage(*alert, PAGE_PAPER);
    AddText("MessageText", alert, "", 48, {820, 100}, {0, 180}, PAGE_INK);
    AddProgressBar(alert);
    AddButton("Button", alert, "", {500, 120}, {0, -180}, PAGE_GREEN);
    root.AddComponent<UpdateResourceDialogController>();
    root.SetActive(false);
}

}  // namespace

engine::Prefab UpdateResourceDialogTemplate() {
    return engine::Prefab("UpdateResourceDialog", BuildUpdateResourceDialog);
}

}  // namespace ktplox::scenes
