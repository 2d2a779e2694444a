#pragma once

#include <glm/vec2.hpp>

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

// Places its children in cells of one size, row by row (or column by
// column, the start axis) from the start corner. The number of columns is
// fixed, follows from a fixed number of rows, or (flexible) is as many as
// fit the width. The block of used cells is placed by the child alignment.
// Children get the cell size on the horizontal pass and their places on
// the vertical pass, once the grid's width and height are known.
class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    // Columns or rows for a fixed constraint; below 1 counts as 1.
    int constraintCount = 2;

    bool UsesChildSizes(Axis) const override { return false; }
    void CalculateLayoutInput(Axis axis, std::span<const LayoutChild> children) override;
    void SetLayout(Axis axis, std::span<const LayoutChild> children) override;
    void RecordSettings(LayoutRecord& record) const override;

private:
    struct Cells {
        int x = 1;
        int y = 1;
    };

    int FixedCount() const;
    // Cells of the axis that fit the grid's own size (at least 1).
    int CellsThatFit(Axis axis) const;
    // Columns and rows available before the children are counted.
    Cells AvailableCells(int childCount) const;
    // The length of that many cells and the spacing between them.
    float Span(Axis axis, int cells) const;
    void PlaceChildren(std::span<const LayoutChild> children) const;
};

}  // namespace engine::ui
