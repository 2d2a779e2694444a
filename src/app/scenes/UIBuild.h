#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

// The few shapes the scene content is made of, laid out in the canvas's
// reference units (1080 x 1920).
namespace ktplox {
class EditText;
}

namespace ktplox::scenes {

// The root canvas with its scaler, and the event system beside it.
engine::Node* AddRootCanvas(const std::string& name);
// A canvas with its scaler under a node that is no part of another canvas
// (a root for null); the scene still needs one event system.
engine::Node* AddCanvas(const std::string& name, engine::Node* parent);
void AddEventSystem();
// Centred anchors, the given size, the offset from the parent's centre.
engine::Node* AddRect(const std::string& name, engine::Node* parent, glm::vec2 size, glm::vec2 position = {0, 0});
engine::Node* AddStretched(const std::string& name, engine::Node* parent);
// A full-parent node with a plain colour, catching touches.
engine::Node* AddPanel(const std::string& name, engine::Node* parent, engine::ui::Color color);
engine::ui::Image* AddImage(engine::Node& node, engine::ui::Color color);
engine::ui::Text* AddText(const std::string& name, engine::Node* parent, const std::string& text, int fontSize,
                          glm::vec2 size, glm::vec2 position = {0, 0},
                          engine::ui::Color color = engine::ui::Color::Black());
// A coloured button with its label in the child "Text".
engine::ui::Button* AddButton(const std::string& name, engine::Node* parent, const std::string& label, glm::vec2 size,
                              glm::vec2 position, engine::ui::Color color);
// A tick box with its mark in the child "Checkmark" and the label beside it.
engine::ui::Toggle* AddToggle(const std::string& name, engine::Node* parent, const std::string& label,
                              glm::vec2 position);
// A horizontal slider from 0 to 1 at value with its track, fill ("Fill
// Area"/"Fill") and handle ("Handle Slide Area"/"Handle").
engine::ui::Slider* AddSlider(const std::string& name, engine::Node* parent, glm::vec2 size, glm::vec2 position,
                              float value);
// The picture of a packaged asset, shown whole; the colour alone when it is missing.
engine::ui::Image* AddPicture(const std::string& name, engine::Node* parent, const std::string& asset,
                              glm::vec2 size, glm::vec2 position = {0, 0});

constexpr engine::ui::Color rgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }

// The app's own colours: buttons, secondary buttons, page, field, writing,
// hints and the dimming behind a dialog.
inline constexpr engine::ui::Color PAGE_GREEN = rgb(0.12f, 0.62f, 0.45f);
inline constexpr engine::ui::Color PAGE_GREY = rgb(0.62f, 0.64f, 0.66f);
inline constexpr engine::ui::Color PAGE_PAPER = rgb(0.97f, 0.98f, 0.97f);
inline constexpr engine::ui::Color PAGE_FIELD = rgb(0.91f, 0.94f, 0.92f);
inline constexpr engine::ui::Color PAGE_INK = rgb(0.15f, 0.2f, 0.18f);
inline constexpr engine::ui::Color PAGE_HINT = rgb(0.55f, 0.58f, 0.57f);
inline constexpr engine::ui::Color PAGE_DIM = rgb(0.0f, 0.0f, 0.0f, 0.55f);

// A one-line text field with its text and placeholder inside.
EditText* AddField(const std::string& name, engine::Node* parent, const std::string& placeholder, glm::vec2 size,
                   glm::vec2 position);
// The six digit cells of an SMS-code field ("VerifyCodeGroup"/"Cell1".."Cell6",
// each with "Text" and a hidden "Blink").
void AddVerifyCodeCells(engine::Node* field);

}  // namespace ktplox::scenes
