#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Node.h"

namespace ktplox {

// The one-button sibling of MessageBoxController: the box node is a
// full-screen button holding "AlertDialog" with "Title", "MessageText" and
// "ConfirmButton" (with a child "Text"). A tap anywhere on it acknowledges.
class ConfirmMessageBoxController : public engine::Component {
public:
    // Waiting for the acknowledgement, each called once by the next one.
    engine::Event<> onMessageBoxAction;

    // An empty buttonText keeps the scene's label. Without the panel nothing
    // shows and the action is not kept.
    void ShowMessageBox(const std::string& title, const std::string& message, const std::string& buttonText,
                        std::function<void()> action);

    void OnConfirmButtonClick();

protected:
    void Start() override;
};

}  // namespace ktplox
