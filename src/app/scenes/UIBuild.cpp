/*
 * Assembles the UI pieces the scenes are made of, each as a node under a given parent with its
 * components attached and linked. AddRect is the base: panels, labels, controls and pictures start
 * from it, directly or through AddStretched, and then gain graphics, text and links to their child
 * parts. Where something is returned, it is the node or component that callers go on to wire or
 * restyle. Fixed child names such as "Text" matter, because callers look children up by them.
 */
#include "app/scenes/UIBuild.h"

#include "app/account/VerifyCodeCells.h"
#include "app/widgets/EditText.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace ktplox::scenes {

using engine::Node;
namespace ui = engine::ui;

Node* AddRootCanvas(const std::string& name) {
    // The null parent makes the canvas a root. The event system is a separate root node, so a
    // second call in one scene would add a second one.
    Node* canvas = AddCanvas(name, nullptr);
    AddEventSystem();
    return canvas;
}

Node* AddCanvas(const std::string& name, Node* parent) {
    Node* canvas = Node::Create(name, parent);
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::CanvasScaler>();
    return canvas;
}

void AddEventSystem() { Node::Create("EventSystem")->AddComponent<ui::EventSystem>(); }

Node* AddRect(const std::string& name, Node* parent, glm::vec2 size, glm::vec2 position) {
    Node* node = Node::Create(name, parent);
    auto& rect = ui::RectTransform::Of(*node);
    rect.sizeDelta = size;
    // Counts from the parent's centre: in a 1080 x 1920 parent, y 885 is 75 below the top edge.
    rect.anchoredPosition = position;
    return node;
}

Node* AddStretched(const std::string& name, Node* parent) {
    Node* node = AddRect(name, parent, {0, 0});
    ui::RectTransform::Of(*node).StretchToParent();
    return node;
}

Node* AddPanel(const std::string& name, Node* parent, ui::Color color) {
    Node* node = AddStretched(name, parent);
    AddImage(*node, color);
    return node;
}

ui::Image* AddImage(Node& node, ui::Color color) {
    // Leaves raycastTarget at the image's default; callers that need taps to pass through switch
    // it off on the returned image.
    auto* image = node.AddComponent<ui::Image>();
    image->color = color;
    return image;
}

ui::Text* AddText(const std::string& name, Node* parent, const std::string& text, int fontSize, glm::vec2 size,
                  glm::vec2 position, ui::Color color) {
    Node* node = AddRect(name, parent, size, position);
    auto* label = node->AddComponent<ui::Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = ui::TextAnchor::MiddleCenter;
    // Labels lie on top of buttons, toggles and fields, so one that caught taps would be hit
    // before the control behind it.
    label->raycastTarget = false;
    return label;
}

ui::Button* AddButton(const std::string& name, Node* parent, const std::string& label, glm::vec2 size,
                      glm::vec2 position, ui::Color color) {
    Node* node = AddRect(name, parent, size, position);
    auto* background = AddImage(*node, color);
    auto* button = node->AddComponent<ui::Button>();
    button->targetGraphic = background;
    ui::Text* text = AddText("Text", node, label, 44, size, {0, 0}, ui::Color::White());
    // Replaces the fixed size just given, so the label keeps covering its button when the button
    // is resized. AddListEntry relies on this to inset the label from the left.
    ui::RectTransform::Of(text->node()).StretchToParent();
    return button;
}

ui::Toggle* AddToggle(const std::string& name, Node* parent, const std::string& label, glm::vec2 position) {
    Node* node = AddRect(name, parent, {760, 72}, position);
    // The transparent image makes the row itself tappable, label included, since the label ignores
    // taps.
    AddImage(*node, ui::Color::Clear());
    auto* toggle = node->AddComponent<ui::Toggle>();
    // The box spans x -378 to -322 and the label, 660 wide around 40, starts at -290, which leaves
    // 32 between them.
    Node* box = AddRect("Background", node, {56, 56}, {-350, 0});
    toggle->targetGraphic = AddImage(*box, rgb(0.85f, 0.88f, 0.86f));
    Node* mark = AddRect("Checkmark", box, {36, 36});
    ui::Image* markImage = AddImage(*mark, rgb(0.12f, 0.62f, 0.45f));
    // Lets a tap on the tick reach the box under it.
    markImage->raycastTarget = false;
    toggle->graphic = markImage;
    ui::Text* text = AddText("Label", node, label, 32, {660, 72}, {40, 0}, rgb(0.3f, 0.3f, 0.3f));
    text->alignment = ui::TextAnchor::MiddleLeft;
    return toggle;
}

ui::Slider* AddSlider(const std::string& name, Node* parent, glm::vec2 size, glm::vec2 position, float value) {
    Node* node = AddRect(name, parent, size, position);
    AddImage(*node, PAGE_FIELD);
    auto* slider = node->AddComponent<ui::Slider>();
    Node* fill = AddStretched("Fill", AddStretched("Fill Area", node));
    AddImage(*fill, PAGE_GREEN)->raycastTarget = false;
    // The handle's width equals the slider's height: a 600 x 40 slider has a handle 40 wide.
    Node* handle = AddRect("Handle", AddStretched("Handle Slide Area", node), {size.y, 0});
    slider->targetGraphic = AddImage(*handle, PAGE_PAPER);
    slider->fillRect = fill;
    slider->handleRect = handle;
    // Comes after the fill and handle are linked, so both are known when the value is applied, and
    // no listener takes the starting value for a user's change.
    slider->SetValueWithoutNotify(value);
    return slider;
}

ui::Image* AddPicture(const std::string& name, Node* parent, const std::string& asset, glm::vec2 size,
                      glm::vec2 position) {
    Node* node = AddRect(name, parent, size, position);
    // White leaves the sprite's own colours unchanged, since the image's colour tints its picture.
    ui::Image* image = AddImage(*node, ui::Color::White());
    image->sprite = UINodeUtils::LoadSpriteFromResource(asset);
    image->raycastTarget = false;
    return image;
}

EditText* AddField(const std::string& name, engine::Node* parent, const std::string& placeholder, glm::vec2 size,
                   glm::vec2 position) {
    engine::Node* node = AddRect(name, parent, size, position);
    engine::ui::Image* background = AddImage(*node, PAGE_FIELD);
    auto* field = node->AddComponent<EditText>();
    field->targetGraphic = background;
    // Taking 60 off a centred width leaves 30 free on each side: a field 900 wide has text 840
    // wide. Text and placeholder share size and alignment, so the hint stands where typing will
    // appear.
    engine::ui::Text* text = AddText("Text", node, "", 48, size - glm::vec2(60, 0), {0, 0}, PAGE_INK);
    text->alignment = engine::ui::TextAnchor::MiddleLeft;
    engine::ui::Text* hint =
        AddText("Placeholder", node, placeholder, 48, size - glm::vec2(60, 0), {0, 0}, PAGE_HINT);
    hint->alignment = engine::ui::TextAnchor::MiddleLeft;
    field->textComponent = text;
    field->placeholder = hint;
    return field;
}

void AddVerifyCodeCells(engine::Node* field) {
    constexpr int CELLS = 6;
    engine::Node* group = AddRect(VerifyCodeCells::GROUP_NODE, field, {900, 150});
    for (int i = 0; i < CELLS; ++i) {
        // Centres run from -375 to 375 in steps of 150. Cells 120 wide leave gaps of 30, and the
        // outer edges, 435 from the middle, stay inside the 900-wide group. Another value of CELLS
        // needs a new start offset to keep the row centred.
        const float x = -375.0f + 150.0f * static_cast<float>(i);
        engine::Node* cell = AddRect("Cell" + std::to_string(i + 1), group, {120, 150}, {x, 0});
        cell->AddComponent<engine::ui::Button>()->targetGraphic = AddImage(*cell, PAGE_FIELD);
        AddText("Text", cell, "", 72, {120, 150}, {0, 0}, PAGE_INK);
        engine::Node* blink = AddRect("Blink", cell, {6, 80});
        AddImage(*blink, PAGE_GREEN)->raycastTarget = false;
        blink->SetActive(false);
    }
}

}  // namespace ktplox::scenes
