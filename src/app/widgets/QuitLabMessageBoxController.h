#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Node.h"

namespace ktplox {

// The laboratory's own leave-or-stay box: the box node is a full-screen
// button (a tap on it stays) holding "AlertDialog" with "PositiveButton",
// "NegativeButton" and "CloseButton". Every showing and every answer is
// reported.
class QuitLabMessageBoxController : public engine::Component {
public:
    // Results reported for each way the box ends.
    static constexpr std::int32_t RESULT_SHOWN = 0;
    static constexpr std::int32_t RESULT_CLOSED = 1;
    static constexpr std::int32_t RESULT_CONFIRMED = 2;
    static constexpr std::int32_t RESULT_REFUSED = 3;

    // Set before the box is shown; true = leave. Called once, then cleared.
    std::function<void(bool)> onMessageBoxAction;

    void OnCloseClick();
    void OnPositiveClick();
    void OnNegativeClick();

protected:
    void OnEnable() override;
    void Start() override;

private:
    void Answer(std::int32_t result, bool positive);
};

}  // namespace ktplox
