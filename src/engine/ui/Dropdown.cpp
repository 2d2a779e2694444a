/*
 * Runs a list whose items exist only while it is open. Show puts up a blocker, raises the template
 * onto its own canvas and fills it with item copies; Hide destroys the copies and the blocker but
 * keeps the template for the next opening. An item's toggle reports back through SetValue and then
 * Hide. LateUpdate closes the list once the selection is elsewhere, which is why Show ends by
 * selecting the dropdown.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"

namespace engine::ui {
namespace {

// Null both when the child is missing and when it lacks the component, so item prefabs may leave
// out either part.
template <typename T>
T* ChildComponent(const Node& node, const char* name) {
    Node* child = node.Find(name);
    return child ? child->GetComponent<T>() : nullptr;
}

}  // namespace

void Dropdown::Start() {
    // Fields are assigned after the component is added, so the caption and
    // the closed list are first shown here.
    if (!_expanded && template_) {
        template_->SetActive(false);
    }
    RefreshShownValue();
}

// The blocker hangs under the root canvas, not under this node, so it has to be removed here or it
// would go on covering the screen.
void Dropdown::OnDisable() {
    if (_expanded) {
        Hide();
    }
    Selectable::OnDisable();
}

void Dropdown::LateUpdate() {
    if (_expanded && !SelectionInside()) {
        Hide();
    }
}

void Dropdown::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) {
        return;
    }
    if (_expanded) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::SetValue(int value) { Set(value, true); }

void Dropdown::SetValueWithoutNotify(int value) { Set(value, false); }

void Dropdown::Set(int value, bool notify) {
    if (options.empty()) {
        return;
    }
    // The empty case has returned above because std::clamp needs its upper bound to be no less
    // than the lower one. With 3 options, 7 becomes 2 and -1 becomes 0.
    int clamped = std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    if (clamped == _value) {
        return;
    }
    _value = clamped;
    RefreshShownValue();
    if (notify) {
        onValueChanged.Invoke(_value);
    }
}

void Dropdown::RefreshShownValue() {
    // The options can be shortened directly while the value stays, so an index past the end shows
    // a blank caption instead of reading outside the vector.
    bool inRange = _value >= 0 && _value < static_cast<int>(options.size());
    const OptionData shown = inRange ? options[_value] : OptionData{};
    if (Text* caption = captionText.Get()) {
        caption->SetText(shown.text);
    }
    if (Image* picture = captionImage.Get()) {
        picture->sprite = shown.image;
        picture->SetEnabled(shown.image != nullptr);
    }
}

void Dropdown::AddOptions(const std::vector<OptionData>& added) {
    options.insert(options.end(), added.begin(), added.end());
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    std::vector<OptionData> added;
    for (const auto& text : texts) {
        added.push_back({text, nullptr});
    }
    AddOptions(added);
}

void Dropdown::ClearOptions() {
    options.clear();
    _value = 0;
    RefreshShownValue();
}

void Dropdown::Show() {
    if (_expanded || !isActiveAndEnabled() || !IsInteractable() || !template_ || !itemTemplate.IsValid()) {
        return;
    }
    _expanded = true;
    AddBlocker();
    template_->SetActive(true);
    RaiseList();
    Node& parent = ItemParent();
    float itemHeight = 0.0f;
    for (int index = 0; index < static_cast<int>(options.size()); ++index) {
        itemHeight = AddItem(parent, index);
    }
    FitContent(parent, itemHeight);
    // The list stays open while the selection is on the dropdown or its items.
    Select();
}

void Dropdown::Hide() {
    for (const auto& item : _items) {
        Destroy(item.Get());
    }
    _items.clear();
    Destroy(_blocker.Get());
    _blocker = nullptr;
    if (template_) {
        template_->SetActive(false);
    }
    _expanded = false;
}

void Dropdown::RaiseList() {
    // The canvas added at the first opening stays on the template and is found again at later
    // ones.
    auto* canvas = template_->GetComponent<Canvas>();
    if (!canvas) {
        canvas = template_->AddComponent<Canvas>();
    }
    canvas->overrideSorting = true;
    canvas->sortingOrder = LIST_SORTING_ORDER;
}

void Dropdown::AddBlocker() {
    Node* blocker = Node::Create(BLOCKER, &RootCanvasNode());
    RectTransform::Of(*blocker).StretchToParent();
    auto* canvas = blocker->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    // One below the list, 29999, so the blocker covers the other UI but leaves the items
    // clickable.
    canvas->sortingOrder = LIST_SORTING_ORDER - 1;
    blocker->AddComponent<Image>()->color = Color::Clear();
    _blocker = blocker;
}

Node& Dropdown::RootCanvasNode() const {
    Node* root = &node();
    // The walk does not stop at the first canvas: the last one found is the outermost, so the
    // blocker stretches over the whole root area rather than a nested canvas's rect.
    for (Node* up = &node(); up; up = up->parent()) {
        if (up->GetComponent<Canvas>()) {
            root = up;
        }
    }
    return *root;
}

Node& Dropdown::ItemParent() const {
    auto* scroll = template_->GetComponentInChildren<ScrollRect>(true);
    return scroll && scroll->content ? *scroll->content : *template_;
}

float Dropdown::AddItem(Node& parent, int index) {
    const OptionData& option = options[index];
    Node* item = Instantiate(itemTemplate, &parent);
    item->SetName("Item " + std::to_string(index) + ": " + option.text);
    if (auto* label = ChildComponent<Text>(*item, ITEM_LABEL)) {
        label->SetText(option.text);
    }
    if (auto* picture = ChildComponent<Image>(*item, ITEM_IMAGE)) {
        picture->sprite = option.image;
        picture->SetEnabled(option.image != nullptr);
    }
    auto* toggle = item->GetComponent<Toggle>();
    if (!toggle) {
        toggle = item->AddComponent<Toggle>();
    }
    toggle->SetIsOnWithoutNotify(index == _value);
    // The new toggle state is ignored, since a click on the item already chosen turns it off. That
    // click still closes the list, and SetValue fires nothing because the index is unchanged.
    toggle->onValueChanged.AddListener([this, index](bool) {
        SetValue(index);
        Hide();
    });
    auto& rect = RectTransform::Of(*item);
    float height = rect.size().y;
    // Relative to the authored position: with a height of 40, item 2 sits 80 lower.
    rect.anchoredPosition.y -= static_cast<float>(index) * height;
    _items.emplace_back(item);
    return height;
}

void Dropdown::FitContent(Node& parent, float itemHeight) const {
    if (&parent == template_.Get()) {
        return;
    }
    auto& rect = RectTransform::Of(parent);
    // Adds only the difference to the present height, which works for any fixed anchors: 5 items
    // of 40 in a content 120 tall add 80.
    rect.sizeDelta.y += static_cast<float>(_items.size()) * itemHeight - rect.size().y;
}

bool Dropdown::SelectionInside() const {
    const EventSystem* events = EventSystem::Current();
    if (!events) {
        // Without an event system there is no selection to follow, so the list stays open.
        return true;
    }
    const Node* selected = events->currentSelectedGameObject();
    return selected && (selected == &node() || (template_ && selected->IsChildOf(*template_)));
}

}  // namespace engine::ui
