#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"

namespace ktplox {

// The digit cells of an SMS-code field: the direct children of the field's
// child "VerifyCodeGroup", each with a child "Text" (its digit) and a child
// "Blink" (the cursor mark, shown on the first empty cell).
class VerifyCodeCells {
public:
    static constexpr const char* GROUP_NODE = "VerifyCodeGroup";

    // Once, while none are collected: takes the cells in order, clears their
    // digits, and lets a tap on a cell give the field back its focus.
    void Collect(engine::ui::InputField& field);
    void Redraw(std::string_view code) const;

    std::size_t Count() const { return _cells.size(); }
    bool IsEmpty() const { return _cells.empty(); }

private:
    std::vector<engine::Ref<engine::Node>> _cells;
};

}  // namespace ktplox
