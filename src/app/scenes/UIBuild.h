#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

// The few shapes the scene content is made of, laid out in the canvas's
// reference units (1080 x 1920).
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
// The picture of a packaged asset, shown whole; the colour alone when it is missing.
engine::ui::Image* AddPicture(const std::string& name, engine::Node* parent, const std::string& asset,
                              glm::vec2 size, glm::vec2 position = {0, 0});

constexpr engine::ui::Color rgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }

}  // namespace ktplox::scenes
