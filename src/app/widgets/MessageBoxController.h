#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Node.h"

namespace ktplox {

// The in-scene yes/no box: the box node is a full-screen button (a tap on it
// answers no) holding the panel "AlertDialog" with "TopTitle"/"Title",
// "MessageText" and the buttons "PositiveButton" and "NegativeButton", each
// with a child "Text". Hidden until shown; any answer hides it again.
class MessageBoxController : public engine::Component {
public:
    static constexpr const char* DEFAULT_POSITIVE_TEXT = "确定";
    static constexpr const char* DEFAULT_NEGATIVE_TEXT = "否";

    // Waiting for the answer (true = yes), each called once by the next
    // answer. Callers may add here and show the box by activating its node.
    engine::Event<bool> onMessageBoxAction;

    // With the labels "确定" and "否".
    void ShowMessageBox(const std::string& title, const std::string& message, std::function<void(bool)> action);
    // An empty label keeps the scene's. Actions add up until an answer.
    // Without the panel nothing shows and the action is not kept.
    void ShowMessageBox(const std::string& title, const std::string& message, const std::string& positiveButton,
                        const std::string& negativeButton, std::function<void(bool)> action);

    void OnPositiveClick();
    void OnNegativeClick();

protected:
    void Start() override;

private:
    void Answer(bool positive);
};

}  // namespace ktplox
