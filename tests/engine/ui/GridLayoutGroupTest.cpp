/*
 * Tests how a grid places seven equal cells, by rebuilding its layout on demand and measuring the
 * result. AddGrid creates the grid and its cells and has to come first, because Rebuild and Cell
 * use what it stored; a test then adjusts the setup, rebuilds and reads positions. Positions are
 * the top-left corner inside the parent, with y counted downward.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LayoutProbe.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ui::GridLayoutGroup;
using ui::RectTransform;

class GridLayoutGroupTest : public ::testing::Test {
protected:
    // A 400 x 400 grid of seven 100 x 50 cells, spacing (10, 5), padding 5 all round.
    GridLayoutGroup& AddGrid() {
        _grid = &ui.AddNode("Grid", {400.0f, 400.0f});
        auto* group = _grid->AddComponent<GridLayoutGroup>();
        group->cellSize = {100.0f, 50.0f};
        group->spacing = {10.0f, 5.0f};
        group->padding = {5.0f, 5.0f, 5.0f, 5.0f};
        for (int i = 0; i < 7; ++i) {
            // Created 30 x 30, unlike cellSize, so a measured 100 x 50 comes from the layout.
            _cells.push_back(&ui.AddNode("Cell" + std::to_string(i), {30.0f, 30.0f}, {0.0f, 0.0f}, _grid));
        }
        return *group;
    }

    void Rebuild() { ui::LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(*_grid)); }

    const Node& Cell(int i) const { return *_cells[static_cast<std::size_t>(i)]; }

    testing::Loop loop;
    testing::UiTestCanvas ui;
    Node* _grid = nullptr;
    std::vector<Node*> _cells;
};

TEST_F(GridLayoutGroupTest, FixedColumnCountFillsRowsAndFitsItsSize) {
    GridLayoutGroup& group = AddGrid();
    group.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    group.constraintCount = 3;
    auto* fitter = _grid->AddComponent<ui::ContentSizeFitter>();
    fitter->horizontalFit = fitter->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;

    Rebuild();

    EXPECT_THAT(TopLeftInParent(Cell(0)), IsVec2(5.0f, 5.0f));
    // Cell 4 is in column 1, row 1: x = 5 + 110 and y = 5 + 55. Cell 6 opens row 2 at y = 5 + 2 x
    // 55.
    EXPECT_THAT(TopLeftInParent(Cell(4)), IsVec2(115.0f, 60.0f));
    EXPECT_THAT(TopLeftInParent(Cell(6)), IsVec2(5.0f, 115.0f));
    EXPECT_THAT(SizeOf(Cell(6)), IsVec2(100.0f, 50.0f));
    // Three columns and three rows of cells, with the padding.
    EXPECT_THAT(SizeOf(*_grid), IsVec2(330.0f, 170.0f));
}

TEST_F(GridLayoutGroupTest, UpperRightCornerColumnFirstMirrorsAcrossTheUsedBlock) {
    GridLayoutGroup& group = AddGrid();
    group.constraint = GridLayoutGroup::Constraint::FixedRowCount;
    group.constraintCount = 3;
    group.startAxis = ui::Axis::Vertical;
    // Seven cells in columns of three make three columns. The first is mirrored to the block's
    // right end, x = 5 + 2 x 110 = 225; cell 6 starts the last one, at x = 5.
    group.startCorner = GridLayoutGroup::Corner::UpperRight;

    Rebuild();

    // Columns of three from the right; the block of three columns sits at
    // the left of the 400-wide grid (upper-left alignment).
    EXPECT_THAT(TopLeftInParent(Cell(0)), IsVec2(225.0f, 5.0f));
    EXPECT_THAT(TopLeftInParent(Cell(2)), IsVec2(225.0f, 115.0f));
    EXPECT_THAT(TopLeftInParent(Cell(3)), IsVec2(115.0f, 5.0f));
    EXPECT_THAT(TopLeftInParent(Cell(6)), IsVec2(5.0f, 5.0f));
}

TEST_F(GridLayoutGroupTest, FlexibleFitsAsManyColumnsAsTheWidthHolds) {
    AddGrid();
    RectTransform::Of(*_grid).sizeDelta = {335.0f, 400.0f};  // exactly 3 cells and the padding

    Rebuild();

    // Three columns take 5 + 3 x 100 + 2 x 10 + 5 = 330 of the 335; a fourth would need 440, so
    // cell 3 wraps to the next row.
    EXPECT_THAT(TopLeftInParent(Cell(2)), IsVec2(225.0f, 5.0f));
    EXPECT_THAT(TopLeftInParent(Cell(3)), IsVec2(5.0f, 60.0f));
}

}  // namespace
}  // namespace engine::uitest
