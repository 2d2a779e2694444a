#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

// A choice of one option from a list. The caption shows the chosen option;
// a click opens the list: the template node is shown with one item per
// option, built from the item template, and a click on an item picks that
// option and closes the list. The open list is drawn on a canvas of its own
// above every other, over a transparent blocker that covers the screen, so a
// press outside the list reaches nothing below it; the list closes when the
// selection moves anywhere else than the dropdown or its items (a press on
// the blocker too).
class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };

    // Children of an item that show the option, when the item has them.
    static constexpr const char* ITEM_LABEL = "Item Label";
    static constexpr const char* ITEM_IMAGE = "Item Image";
    static constexpr const char* BLOCKER = "Blocker";
    // The open list's canvas; the blocker sorts just below it.
    static constexpr int LIST_SORTING_ORDER = 30000;

    // After changing the options directly, call RefreshShownValue.
    std::vector<OptionData> options;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    // The list, hidden while closed. Items go under the content of a scroll
    // rect inside it (which grows to hold them), else under the template.
    Ref<Node> template_;
    // One item: its root carries a Toggle (one is added when it has none),
    // on while its option is the chosen one. Items are stacked downwards
    // from the item's authored position, one item height apart.
    Prefab itemTemplate;
    // Fires with the new index, only when the value changes.
    UIEvent<int> onValueChanged;

    int value() const { return _value; }
    // Clamped to the options; ignored while there are none.
    void SetValue(int value);
    void SetValueWithoutNotify(int value);

    // Shows the chosen option (text and image) in the caption.
    void RefreshShownValue();
    void AddOptions(const std::vector<OptionData>& added);
    void AddOptions(const std::vector<std::string>& texts);
    // Removes every option; the value becomes 0 without notice.
    void ClearOptions();

    void Show();
    void Hide();
    bool IsExpanded() const { return _expanded; }

    void OnPointerClick(PointerEventData& data) override;

protected:
    void Start() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Set(int value, bool notify);
    Node& ItemParent() const;
    // Answers the item's height.
    float AddItem(Node& parent, int index);
    void FitContent(Node& parent, float itemHeight) const;
    bool SelectionInside() const;
    void RaiseList();
    void AddBlocker();
    Node& RootCanvasNode() const;

    int _value = 0;
    bool _expanded = false;
    std::vector<Ref<Node>> _items;
    Ref<Node> _blocker;
};

}  // namespace engine::ui
