/*
 * Lays out a full-screen page that can show a picture or a video, with sound and logout buttons in
 * the corner and a dimming mask on top. BuildGuideScenePage adds a GuideSceneController to the
 * page and fills its references; the template wraps that function as a prefab. Later children lie
 * over earlier ones, so the mask has to come last.
 */
#include "app/scenes/AppScenes.h"
#include "app/scenes/UIBuild.h"
#include "app/startup/GuideSceneController.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace ktplox::scenes {
namespace {

using engine::Node;
namespace ui = engine::ui;

constexpr ui::Color SOUND = rgb(0.2f, 0.2f, 0.2f, 0.7f);

// A small button in the top right corner, offset leftwards by slot.
ui::Button* AddCornerButton(const std::string& name, Node* page, const std::string& label, int slot) {
    ui::Button* button = AddButton(name, page, label, {200, 90}, {0, 0}, SOUND);
    auto& rect = ui::RectTransform::Of(button->node());
    rect.anchorMin = rect.anchorMax = {1.0f, 1.0f};
    // Slot 0 puts the centre 130 from the right edge and slot 1 puts it 360 away. With a width of
    // 200 that leaves 30 to the edge and 30 between the buttons.
    rect.anchoredPosition = {-130.0f - 230.0f * static_cast<float>(slot), -100.0f};
    button->node().Find("Text")->GetComponent<ui::Text>()->color = ui::Color::White();
    return button;
}

void BuildGuideScenePage(Node& page) {
    ui::RectTransform::Of(page).StretchToParent();
    // Black behind the material, and the target that takes the page's taps.
    AddImage(page, ui::Color::Black());
    auto* controller = page.AddComponent<GuideSceneController>();

    ui::Image* picture = AddImage(*AddStretched("SceneImage", &page), ui::Color::White());
    // Picture and video both ignore touches, so taps pass through to the page's own image.
    picture->raycastTarget = false;
    picture->preserveAspect = true;
    controller->sceneImage = picture;

    Node* player = AddStretched("VideoPlayer", &page);
    player->AddComponent<ui::RawImage>()->raycastTarget = false;
    controller->videoPlayer = player->AddComponent<engine::VideoPlayer>();

    // Mute and unmute share slot 0 and cover each other, so only one should be shown at a time.
    controller->muteButton = AddCornerButton("MuteButton", &page, "静音", 0);
    controller->unmuteButton = AddCornerButton("UnmuteButton", &page, "开启声音", 0);
    controller->logoutButton = AddCornerButton("LogoutButton", &page, "退出登录", 1);

    Node* mask = AddPanel("ForegroundMask", &page, PAGE_DIM);
    mask->AddComponent<ui::Button>();
    controller->foregroundMask = mask;
}

}  // namespace

engine::Prefab GuideScenePageTemplate() { return engine::Prefab("GuideScenePage", BuildGuideScenePage); }

}  // namespace ktplox::scenes
