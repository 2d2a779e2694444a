/*
 * Builds the node tree of the splash ad in code and wires it to its controller. The controller is
 * added to the root first, because the tap handlers capture it and the picture, video and seconds
 * nodes are then stored in its fields. Picture and video fill the tappable area, while the
 * countdown text and the skip button hang directly on the root. The caller gets the controller
 * back and still has to set the ad's content and listeners.
 */
#include "app/startup/SplashAdView.h"

#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {
namespace {

using engine::ui::RectTransform;

constexpr glm::vec2 CORNER_BUTTON_SIZE{200.0f, 90.0f};

engine::Node& StretchedNode(const char* name, engine::Node& parent) {
    engine::Node* node = engine::Node::Create(name, &parent);
    RectTransform::Of(*node).StretchToParent();
    return *node;
}

// At the top right, shifted left by the given number of buttons.
engine::Node& CornerNode(const char* name, engine::Node& parent, float place) {
    engine::Node* node = engine::Node::Create(name, &parent);
    auto& rect = RectTransform::Of(*node);
    rect.anchorMin = rect.anchorMax = rect.pivot = {1.0f, 1.0f};
    rect.sizeDelta = CORNER_BUTTON_SIZE;
    // Place 0 gives x = -40 and place 1 gives -40 - (200 + 20) = -260, so neighbours keep a gap of
    // 20.
    rect.anchoredPosition = {-40.0f - place * (CORNER_BUTTON_SIZE.x + 20.0f), -80.0f};
    return *node;
}

}  // namespace

SplashAdController* BuildSplashAdView(engine::Node& parent) {
    engine::Node& root = StretchedNode("SplashAd", parent);
    auto* controller = root.AddComponent<SplashAdController>();

    engine::Node& area = StretchedNode("AdArea", root);
    area.AddComponent<engine::ui::Image>()->color = {0.0f, 0.0f, 0.0f, 1.0f};
    area.AddComponent<engine::ui::Button>()->onClick.AddListener([controller] { controller->OnAdClick(); });

    engine::Node& picture = StretchedNode("Picture", area);
    auto* pictureImage = picture.AddComponent<engine::ui::Image>();
    pictureImage->preserveAspect = true;
    // The picture covers the whole area, so it must let taps through to the area's button; the
    // video surface below does the same.
    pictureImage->raycastTarget = false;
    controller->imageView = pictureImage;

    engine::Node& video = StretchedNode("Video", area);
    video.AddComponent<engine::ui::RawImage>()->raycastTarget = false;
    controller->videoPlayer = video.AddComponent<engine::VideoPlayer>();

    engine::Node& seconds = CornerNode("Seconds", root, 1.0f);
    auto* secondsText = seconds.AddComponent<engine::ui::Text>();
    secondsText->fontSize = 40;
    controller->secondText = secondsText;

    engine::Node& skip = CornerNode("Skip", root, 0.0f);
    skip.AddComponent<engine::ui::Image>()->color = {0.0f, 0.0f, 0.0f, 0.4f};
    skip.AddComponent<engine::ui::Button>()->onClick.AddListener([controller] { controller->OnSkipClick(); });
    auto* skipText = engine::Node::Create("Text", &skip)->AddComponent<engine::ui::Text>();
    RectTransform::Of(skipText->node()).StretchToParent();
    skipText->SetText("跳过");
    skipText->fontSize = 36;
    return controller;
}

}  // namespace ktplox
