/*
 * Builds a scene in code: a canvas holding the safe area, an event system, and a node with the
 * page stack and the launcher that pushes the first page. Small helpers place nodes and give them
 * fills and labels; the functions that add controls combine these, and listeners write each result
 * into a text row on the same page. Vertical places are fixed distances from the page's top, so a
 * control that grows or moves can run into the one below it.
 */
#include "main/ControlsTestScene.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/widgets/BasePageController.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "main/ControlsTestLauncher.h"

namespace ktplox {
namespace {

using engine::Node;
using engine::ui::Color;
using engine::ui::RectTransform;
using engine::ui::TextAnchor;

constexpr Color PAGE_COLOR{0.96f, 0.97f, 0.98f, 1.0f};
constexpr Color ACCENT{0.16f, 0.47f, 0.85f, 1.0f};
constexpr Color FIELD_COLOR{0.88f, 0.90f, 0.93f, 1.0f};
constexpr Color INK{0.13f, 0.15f, 0.18f, 1.0f};
constexpr float ROW_WIDTH = 900.0f;
// At 100 units a row the content is 1200 high against a list of 420, so 780 units are left to
// scroll.
constexpr int LIST_ROWS = 12;

// A node hanging from the parent's top centre, top units down.
Node* TopNode(const std::string& name, Node* parent, glm::vec2 size, float top) {
    Node* node = Node::Create(name, parent);
    auto& rect = RectTransform::Of(*node);
    rect.anchorMin = rect.anchorMax = {0.5f, 1.0f};
    rect.pivot = {0.5f, 1.0f};
    rect.sizeDelta = size;
    // The offset runs from the parent's top edge to the node's own, and y grows upward: a top of
    // 200 becomes -200.
    rect.anchoredPosition = {0.0f, -top};
    return node;
}

Node* Stretched(const std::string& name, Node* parent) {
    Node* node = Node::Create(name, parent);
    RectTransform::Of(*node).StretchToParent();
    return node;
}

engine::ui::Image* Fill(Node* node, Color color) {
    auto* image = node->AddComponent<engine::ui::Image>();
    image->color = color;
    return image;
}

engine::ui::Text* Label(Node* node, std::string text, int size, Color color = INK,
                        TextAnchor alignment = TextAnchor::MiddleCenter) {
    auto* label = node->AddComponent<engine::ui::Text>();
    label->SetText(std::move(text));
    label->fontSize = size;
    label->color = color;
    label->alignment = alignment;
    // Labels lie over the controls they caption; kept out of pointer hits, they leave the fill
    // beneath to be hit.
    label->raycastTarget = false;
    return label;
}

engine::ui::Text* TextRow(const std::string& name, Node* parent, std::string text, float top) {
    return Label(TopNode(name, parent, {ROW_WIDTH, 60}, top), std::move(text), 36);
}

engine::ui::Button* AddButton(const std::string& name, Node* parent, const std::string& caption, float top) {
    Node* node = TopNode(name, parent, {ROW_WIDTH, 120}, top);
    Fill(node, ACCENT);
    Label(Stretched("Label", node), caption, 44, Color::White());
    return node->AddComponent<engine::ui::Button>();
}

void AddToggle(Node* page, float top) {
    Node* node = TopNode("Toggle", page, {ROW_WIDTH, 90}, top);
    // The clear fill shows nothing but gives the pointer the whole row to hit, caption included,
    // not just the box.
    Fill(node, Color::Clear());
    Node* box = Node::Create("Background", node);
    auto& boxRect = RectTransform::Of(*box);
    boxRect.anchorMin = boxRect.anchorMax = {0.0f, 0.5f};
    boxRect.pivot = {0.0f, 0.5f};
    boxRect.sizeDelta = {80, 80};
    Fill(box, FIELD_COLOR);
    Node* check = Node::Create("Checkmark", box);
    RectTransform::Of(*check).sizeDelta = {50, 50};
    auto* mark = Fill(check, ACCENT);
    Node* caption = Stretched("Label", node);
    // The box takes the first 80 units from the left, so the caption starts after a gap of 30.
    RectTransform::Of(*caption).SetOffsetMin({110, 0});
    Label(caption, "A tick box", 40, INK, TextAnchor::MiddleLeft);
    auto* toggle = node->AddComponent<engine::ui::Toggle>();
    toggle->graphic = mark;
    // Switched on after the graphic is set, so the toggle already has the mark its state governs.
    toggle->SetIsOn(true);
}

void AddSlider(Node* page, float top) {
    Node* node = TopNode("Slider", page, {ROW_WIDTH, 60}, top);
    Fill(node, FIELD_COLOR);
    Node* fillArea = Stretched("Fill Area", node);
    Node* fill = Stretched("Fill", fillArea);
    Fill(fill, ACCENT);
    Node* handleArea = Stretched("Handle Slide Area", node);
    Node* handle = Node::Create("Handle", handleArea);
    RectTransform::Of(*handle).sizeDelta = {60, 0};
    Fill(handle, INK);
    // The starting text is written by hand to match the 0.5 set below, because the listener is
    // added after that call; change both together.
    auto* value = TextRow("SliderValue", page, "slider: 0.50", top + 70);
    auto* slider = node->AddComponent<engine::ui::Slider>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->SetValue(0.5f);
    // The listener keeps a bare pointer to the readout, so the readout must live as long as the
    // slider can change.
    slider->onValueChanged.AddListener([value](float v) {
        char text[32];
        // "slider: 0.50" takes 13 of the 32 bytes with its end mark; snprintf would cut a longer
        // text rather than overrun.
        std::snprintf(text, sizeof text, "slider: %.2f", v);
        value->SetText(text);
    });
}

void AddInputField(Node* page, float top) {
    Node* node = TopNode("InputField", page, {ROW_WIDTH, 110}, top);
    Fill(node, Color::White());
    Node* textNode = Stretched("Text", node);
    RectTransform::Of(*textNode).SetOffsetMin({24, 0});
    auto* text = Label(textNode, "", 40, INK, TextAnchor::MiddleLeft);
    Node* placeholderNode = Stretched("Placeholder", node);
    // The same inset as the typed text, so typing begins where the prompt stood.
    RectTransform::Of(*placeholderNode).SetOffsetMin({24, 0});
    auto* placeholder = Label(placeholderNode, "Tap and type", 40, {0.55f, 0.58f, 0.62f, 1.0f}, TextAnchor::MiddleLeft);
    auto* echo = TextRow("Echo", page, "typed: ", top + 120);
    auto* field = node->AddComponent<engine::ui::InputField>();
    field->textComponent = text;
    field->placeholder = placeholder;
    field->characterLimit = 40;
    field->onValueChanged.AddListener([echo](const std::string& typed) { echo->SetText("typed: " + typed); });
}

void AddList(Node* page, float top) {
    Node* node = TopNode("List", page, {ROW_WIDTH, 420}, top);
    Node* viewport = Stretched("Viewport", node);
    Fill(viewport, FIELD_COLOR);
    // The mask cuts off the rows that reach beyond the viewport; without it they would be drawn
    // over the rest of the page.
    viewport->AddComponent<engine::ui::Mask>();
    Node* content = Node::Create("Content", viewport);
    auto& contentRect = RectTransform::Of(*content);
    contentRect.anchorMin = {0.0f, 1.0f};
    contentRect.anchorMax = {1.0f, 1.0f};
    contentRect.pivot = {0.5f, 1.0f};
    // The anchors span the parent's width but meet at its top, so 0 means exactly as wide as the
    // viewport while the second number is the full height. It must cover all rows, or the last
    // ones could not be scrolled to.
    contentRect.sizeDelta = {0.0f, LIST_ROWS * 100.0f};
    for (int i = 0; i < LIST_ROWS; ++i) {
        // Rows are 90 high and start every 100 units, 5 down: Row1 covers 5 to 95 and Row12 covers
        // 1105 to 1195, inside the 1200 of the content.
        Node* row = TopNode("Row" + std::to_string(i + 1), content, {ROW_WIDTH - 40, 90}, 5.0f + i * 100.0f);
        Fill(row, Color::White());
        Label(Stretched("Label", row), "Row " + std::to_string(i + 1), 36);
    }
    auto* scroll = node->AddComponent<engine::ui::ScrollRect>();
    scroll->viewport = viewport;
    scroll->content = content;
    scroll->horizontal = false;
}

Node* MakeDetailPage() {
    // Made without a parent: the page stack it is pushed on puts it in place.
    Node* page = Node::Create("DetailPage");
    Fill(page, PAGE_COLOR);
    TextRow("Title", page, "A second page", 200);
    TextRow("Hint", page, "Escape (the back key) goes back", 300);
    page->AddComponent<BasePageController>();
    return page;
}

Node* MakeControlsPage() {
    Node* page = Node::Create("ControlsPage");
    Fill(page, PAGE_COLOR);
    Label(TopNode("Title", page, {ROW_WIDTH, 100}, 80), "ktplox controls", 60);
    // Created before the button, though it sits below it, because the click listener needs the
    // pointer.
    auto* clicks = TextRow("Clicks", page, "clicks: 0", 330);
    auto* button = AddButton("Button", page, "Tap me", 200);
    // The count lives inside the listener, hence mutable, so a newly built page starts again from
    // 0.
    button->onClick.AddListener([clicks, count = 0]() mutable { clicks->SetText("clicks: " + std::to_string(++count)); });
    // Each control takes its own top plus any readout: the slider covers 560 to 620 and its text
    // 630 to 690, before the input field at 720.
    AddToggle(page, 420);
    AddSlider(page, 560);
    AddInputField(page, 720);
    AddList(page, 960);
    auto* open = AddButton("OpenPage", page, "Open a page", 1420);
    open->onClick.AddListener([] {
        // The stack is looked up at the tap, and the page is built only when there is one, so no
        // page is left without an owner. Each tap builds a fresh page.
        if (auto* stack = WidgetsController::Current()) {
            stack->PushPage(MakeDetailPage(), true);
        }
    });
    page->AddComponent<BasePageController>();
    return page;
}

void Build(engine::Scene&) {
    Node* canvas = Node::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    canvas->AddComponent<engine::ui::CanvasScaler>();
    Node* pages = Stretched("Pages", canvas);
    // The page stack finds this node by name, so the name is taken from the stack's own constant.
    Stretched(std::string(WidgetsController::SAFE_AREA_NODE_NAME), pages);
    Node::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    Node* scene = Node::Create("Scene");
    // Keep the stack ahead of the launcher on this node, as the launcher's push relies on the
    // stack having started.
    scene->AddComponent<WidgetsController>()->canvasRoot = pages;
    // Only the function is stored here; the page itself is built when the launcher starts.
    scene->AddComponent<ControlsTestLauncher>()->makePage = MakeControlsPage;
}

}  // namespace

// Stores the builder under the name without running it, so this has to come before the scene is
// loaded by that name.
void ControlsTestScene::Register() { engine::SceneManager::RegisterScene(NAME, Build); }

}  // namespace ktplox
