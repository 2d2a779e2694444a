/*
 * Works out how many columns and rows the constraint allows, reports the size they need, then
 * places the children by index. The horizontal pass gives the children their size, and the
 * vertical pass sets both coordinates, because a flexible grid must know its own width before it
 * can count columns and rows. CellsThatFit supplies that count to both the height calculation and
 * the placement, so the two agree on where lines break.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

// Rounds up for counts of zero or more: 7 children at 3 per line need 3 lines, and none need 0.
// The divisor must not be zero.
int CeilDiv(int count, int per) { return count / per + (count % per > 0 ? 1 : 0); }

}  // namespace

int GridLayoutGroup::FixedCount() const { return std::max(constraintCount, 1); }

// There is one gap fewer than there are cells: 3 cells of 100 with spacing 10 give 3 * 110 - 10 =
// 320.
float GridLayoutGroup::Span(Axis axis, int cells) const {
    return static_cast<float>(cells) * (AlongAxis(cellSize, axis) + AlongAxis(spacing, axis)) -
           AlongAxis(spacing, axis);
}

int GridLayoutGroup::CellsThatFit(Axis axis) const {
    float step = AlongAxis(cellSize, axis) + AlongAxis(spacing, axis);
    // Cells that take up no room fit in any number; returning here also avoids dividing by zero.
    if (step <= 0.0f) {
        return INT_MAX;
    }
    // A hair of tolerance so a grid sized exactly for n cells holds n.
    float room = OwnSize(axis) - PaddingTotal(axis) + AlongAxis(spacing, axis) + 0.001f;
    // Room includes one extra spacing because the last cell has no gap after it: 320 of inner
    // width with cells of 100 and spacing 10 gives 330 / 110 = 3.
    return std::max(1, static_cast<int>(std::floor(room / step)));
}

void GridLayoutGroup::CalculateLayoutInput(Axis axis, std::span<const LayoutChild> children) {
    int count = static_cast<int>(children.size());
    int minCells = 1;
    int preferredCells = 1;
    if (axis == Axis::Horizontal) {
        if (constraint == Constraint::FixedColumnCount) {
            minCells = preferredCells = FixedCount();
        } else if (constraint == Constraint::FixedRowCount) {
            minCells = preferredCells = CeilDiv(count, FixedCount());
        } else {
            // A flexible grid prefers a roughly square shape, so 10 children ask for 4 columns,
            // while its minimum stays at one column.
            preferredCells = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        }
    } else {
        if (constraint == Constraint::FixedColumnCount) {
            minCells = CeilDiv(count, FixedCount());
        } else if (constraint == Constraint::FixedRowCount) {
            minCells = FixedCount();
        } else {
            // This reads the grid's current width, so the width must be settled before the
            // vertical input is calculated.
            minCells = CeilDiv(count, CellsThatFit(Axis::Horizontal));
        }
        preferredCells = minCells;
    }
    float padding = PaddingTotal(axis);
    SetLayoutInput(axis, {padding + Span(axis, minCells), padding + Span(axis, preferredCells), -1.0f});
}

void GridLayoutGroup::SetLayout(Axis axis, std::span<const LayoutChild> children) {
    if (axis == Axis::Vertical) {
        PlaceChildren(children);
        return;
    }
    for (const LayoutChild& child : children) {
        // With both anchors on the upper left corner the rect does not stretch with its parent, so
        // the size delta is its full size.
        child.rect->anchorMin = {0.0f, 1.0f};
        child.rect->anchorMax = {0.0f, 1.0f};
        child.rect->sizeDelta = cellSize;
    }
}

void GridLayoutGroup::RecordSettings(LayoutRecord& record) const {
    LayoutGroup::RecordSettings(record);
    record.Add(cellSize);
    record.Add(spacing);
    record.Add(startCorner);
    record.Add(startAxis);
    record.Add(constraint);
    record.Add(constraintCount);
}

GridLayoutGroup::Cells GridLayoutGroup::AvailableCells(int childCount) const {
    switch (constraint) {
        case Constraint::FixedColumnCount:
            return {FixedCount(), std::max(1, CeilDiv(childCount, FixedCount()))};
        case Constraint::FixedRowCount:
            return {std::max(1, CeilDiv(childCount, FixedCount())), FixedCount()};
        case Constraint::Flexible:
            break;
    }
    return {CellsThatFit(Axis::Horizontal), CellsThatFit(Axis::Vertical)};
}

void GridLayoutGroup::PlaceChildren(std::span<const LayoutChild> children) const {
    int count = static_cast<int>(children.size());
    if (count == 0) {
        return;
    }
    Cells available = AvailableCells(count);
    bool rowsFirst = startAxis == Axis::Horizontal;
    int perLine = rowsFirst ? available.x : available.y;
    int lines = CeilDiv(count, perLine);
    // The block of cells the alignment places; lines beyond the ones that
    // fit a flexible grid overflow past its end.
    Cells used;
    if (rowsFirst) {
        used.x = std::clamp(available.x, 1, count);
        // Fixed rows stay in the block even when filling row by row leaves some empty: 5 children
        // in 4 rows make 2 columns and fill 3 rows, yet the block is 4 rows high.
        used.y = constraint == Constraint::FixedRowCount ? std::min(available.y, count)
                                                          : std::clamp(available.y, 1, lines);
    } else {
        used.y = std::clamp(available.y, 1, count);
        used.x = constraint == Constraint::FixedColumnCount ? std::min(available.x, count)
                                                             : std::clamp(available.x, 1, lines);
    }
    float startX = StartOffset(Axis::Horizontal, OwnSize(Axis::Horizontal), Span(Axis::Horizontal, used.x));
    float startY = StartOffset(Axis::Vertical, OwnSize(Axis::Vertical), Span(Axis::Vertical, used.y));
    bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < count; ++i) {
        int x = rowsFirst ? i % perLine : i / perLine;
        int y = rowsFirst ? i / perLine : i % perLine;
        if (fromRight) {
            x = used.x - 1 - x;
        }
        if (fromBottom) {
            // Mirrors within the used block, so of 2 rows, row 0 becomes 1. An overflowing row 2
            // becomes -1, which puts it beyond the block on the side away from the start corner.
            y = used.y - 1 - y;
        }
        RectTransform& rect = *children[static_cast<std::size_t>(i)].rect;
        SetChildAlongAxis(rect, Axis::Horizontal, startX + (cellSize.x + spacing.x) * static_cast<float>(x),
                          cellSize.x);
        SetChildAlongAxis(rect, Axis::Vertical, startY + (cellSize.y + spacing.y) * static_cast<float>(y),
                          cellSize.y);
    }
}

}  // namespace engine::ui
