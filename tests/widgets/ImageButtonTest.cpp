/*
 * Checks that ImageButton keeps the sprite of its target graphic in step with its state: normal,
 * pressed or disabled. The fixture builds a button with three distinct pictures, runs one frame to
 * start it, and counts clicks through onClick. Tests then press, release or switch interactability
 * and compare the sprite on the Image with the expected picture, mostly without running further
 * frames themselves.
 */
#include "app/widgets/ImageButton.h"

#include <gtest/gtest.h>

#include <memory>

#include "appsupport/AppTestFixture.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/Image.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using engine::Sprite;
using engine::Texture2D;

// Every call makes a new sprite, and comparing shared pointers compares identity, so the three
// pictures stay distinct although their textures have the same size.
std::shared_ptr<Sprite> Picture() { return Sprite::Create(std::make_shared<Texture2D>(1, 1)); }

class ImageButtonTest : public testing::AppTestFixture {
protected:
    // A button started (one frame run) with its three pictures.
    ImageButton& StartedButton() {
        node = &ui.AddNode("Button", {200, 100});
        image = node->AddComponent<engine::ui::Image>();
        button = node->AddComponent<ImageButton>();
        button->normalStateImage = normal;
        button->pressedStateImage = pressed;
        button->disabledStateImage = disabled;
        button->onClick.AddListener([this] { ++clicks; });
        // The pictures are assigned before this frame, so they are in place when the button starts
        // and shows its first look.
        loop.Step();
        return *button;
    }

    engine::testing::UiTestCanvas ui;
    std::shared_ptr<Sprite> normal = Picture();
    std::shared_ptr<Sprite> pressed = Picture();
    std::shared_ptr<Sprite> disabled = Picture();
    engine::Node* node = nullptr;
    engine::ui::Image* image = nullptr;
    ImageButton* button = nullptr;
    int clicks = 0;
};

TEST_F(ImageButtonTest, StartsOnItsOwnImageWithTheLookOfItsState) {
    StartedButton();
    // The fixture never sets targetGraphic; the button has found the Image on its own node.
    EXPECT_EQ(button->targetGraphic.Get(), image);
    EXPECT_EQ(image->sprite, normal);

    auto& other = ui.AddNode("Other", {10, 10});
    auto* otherImage = other.AddComponent<engine::ui::Image>();
    auto* off = other.AddComponent<ImageButton>();
    off->disabledStateImage = disabled;
    off->SetInteractable(false);
    loop.Step();
    EXPECT_EQ(otherImage->sprite, disabled);
}

TEST_F(ImageButtonTest, PressShowsThePressedPictureReleaseTheNormalOneAndClickRaisesOnClick) {
    StartedButton();
    const auto center = ui.CenterOf(*node);
    ui.PressAt(center);
    EXPECT_EQ(image->sprite, pressed);
    EXPECT_EQ(clicks, 0);
    ui.ReleaseAt(center);
    EXPECT_EQ(image->sprite, normal);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImageButtonTest, NotInteractableWhilePressedShowsDisabledAtOnceAndTheReleaseLeavesIt) {
    StartedButton();
    const auto center = ui.CenterOf(*node);
    ui.PressAt(center);
    // Switched off between press and release: the look changes at once, and the release may
    // neither bring back the normal picture nor count as a click.
    button->SetInteractable(false);
    EXPECT_FALSE(button->Interactable());
    EXPECT_EQ(image->sprite, disabled);
    ui.ReleaseAt(center);
    EXPECT_EQ(image->sprite, disabled);
    EXPECT_EQ(clicks, 0);

    ui.Click(*node);
    EXPECT_EQ(image->sprite, disabled);
    EXPECT_EQ(clicks, 0);

    button->SetInteractable(true);
    EXPECT_EQ(image->sprite, normal);
    ui.Click(*node);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImageButtonTest, AMissingPictureKeepsTheCurrentLook) {
    StartedButton();
    button->pressedStateImage = nullptr;
    ui.PressAt(ui.CenterOf(*node));
    EXPECT_EQ(image->sprite, normal);
    button->UpdateTargetGraphic(nullptr);
    EXPECT_EQ(image->sprite, normal);
    // With no graphic to draw on, the update must do nothing: the Image keeps its normal sprite
    // although a valid picture is passed.
    button->targetGraphic = nullptr;
    button->UpdateTargetGraphic(disabled);
    EXPECT_EQ(image->sprite, normal);
}

}  // namespace
}  // namespace ktplox
