#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/grid_layout.h"

namespace {

using ui::grid::arrange;
using ui::grid::Cell;
using ui::grid::FILL_ALL;
using ui::grid::FILL_LEFT;
using ui::grid::FILL_LEFT_RIGHT;
using ui::grid::FILL_NONE;
using ui::grid::Grid;
using ui::grid::Rect;
using ui::grid::requested_size;
using ui::grid::Size;

Cell at(int row, int column, Size natural, ui::grid::Fill fill = FILL_NONE)
{
    Cell cell;
    cell.row = row;
    cell.column = column;
    cell.natural = natural;
    cell.fill = fill;
    return cell;
}

std::vector<int> widths(const std::vector<Rect>& rects)
{
    std::vector<int> out;
    for (const Rect& rect : rects) out.push_back(rect.width);
    return out;
}

std::vector<int> heights(const std::vector<Rect>& rects)
{
    std::vector<int> out;
    for (const Rect& rect : rects) out.push_back(rect.height);
    return out;
}

std::vector<int> lefts(const std::vector<Rect>& rects)
{
    std::vector<int> out;
    for (const Rect& rect : rects) out.push_back(rect.x);
    return out;
}

TEST(GridLayout, RequestedSizeAddsNaturalSizesPaddingAndInsets)
{
    Grid grid;
    grid.inner = {12, 14, 12, 10};
    Cell logo = at(0, 0, {300, 100});
    logo.row_span = 2;
    logo.pad_x = {0, 14};
    grid.cells = {logo, at(0, 1, {200, 30}), at(1, 1, {250, 20})};

    EXPECT_EQ(requested_size(grid), (Size{12 + 300 + 14 + 250 + 12, 14 + 100 + 10}));
}

// Spare width along one row of three cells that fill their cells, for several weightings.
TEST(GridLayout, SpareSpaceIsSharedByWeight)
{
    struct Case {
        std::string name;
        std::vector<int> weights;
        int container_width;
        std::vector<int> expected_widths;
    };
    const std::vector<Case> cases = {
        {"one weighted column takes it all", {0, 1, 0}, 160, {50, 110, 0}},
        {"weights 1 and 2 split a third and two thirds", {1, 2, 0}, 190, {80, 110, 0}},
        {"equal weights share a remainder exactly", {1, 1, 1}, 110, {53, 53, 4}},
        {"no weight leaves the natural sizes", {0, 0, 0}, 400, {50, 50, 0}},
        {"no spare space", {1, 1, 1}, 100, {50, 50, 0}},
    };
    for (const Case& c : cases) {
        Grid grid;
        for (const int weight : c.weights) grid.columns.push_back({weight, 0});
        grid.cells = {at(0, 0, {50, 10}, FILL_ALL), at(0, 1, {50, 10}, FILL_ALL), at(0, 2, {0, 10}, FILL_ALL)};
        EXPECT_EQ(widths(arrange(grid, {c.container_width, 10})), c.expected_widths) << c.name;
    }
}

TEST(GridLayout, FillDecidesSizeAndPlaceInsideTheCell)
{
    struct Case {
        std::string name;
        ui::grid::Fill fill;
        Rect expected;
    };
    // A 100 x 50 cell holding a 40 x 20 widget.
    const std::vector<Case> cases = {
        {"left alone keeps the natural size at the left, centred vertically", FILL_LEFT, {0, 15, 40, 20}},
        {"right alone sits at the right edge", {.right = true}, {60, 15, 40, 20}},
        {"no edge centres both ways", FILL_NONE, {30, 15, 40, 20}},
        {"left and right stretch across", FILL_LEFT_RIGHT, {0, 15, 100, 20}},
        {"top and bottom stretch down", {.left = true, .top = true, .bottom = true}, {0, 0, 40, 50}},
        {"bottom alone sits at the bottom", {.bottom = true}, {30, 30, 40, 20}},
        {"all four edges take the whole cell", FILL_ALL, {0, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        Grid grid;
        grid.columns = {{1, 0}};
        grid.rows = {{1, 0}};
        grid.cells = {at(0, 0, {40, 20}, c.fill)};
        EXPECT_EQ(arrange(grid, {100, 50}).at(0), c.expected) << c.name;
    }
}

TEST(GridLayout, PaddingIsKeptFreeAroundTheWidget)
{
    Grid grid;
    grid.inner = {12, 12, 12, 12};
    grid.columns = {{1, 0}};
    Cell card = at(0, 0, {200, 40}, FILL_LEFT_RIGHT);
    card.pad_y = {8, 10};
    Cell footer = at(1, 0, {200, 30}, FILL_LEFT_RIGHT);
    footer.pad_y = {10, 0};
    grid.cells = {card, footer};

    EXPECT_EQ(requested_size(grid).height, 12 + 8 + 40 + 10 + 10 + 30 + 12);
    const std::vector<Rect> rects = arrange(grid, {300, 200});
    EXPECT_EQ(rects[0], (Rect{12, 20, 276, 40}));
    EXPECT_EQ(rects[1], (Rect{12, 12 + 58 + 10, 276, 30}));
}

TEST(GridLayout, ButtonRowSharesWidthWhileKeepingItsPadding)
{
    Grid grid;
    grid.columns = {{1, 0}, {1, 0}, {1, 0}, {1, 0}};
    const std::vector<ui::grid::Padding> paddings = {{0, 6}, {6, 6}, {6, 6}, {6, 0}};
    for (int column = 0; column < 4; ++column) {
        Cell button = at(0, column, {80, 25}, FILL_LEFT_RIGHT);
        button.pad_x = paddings[static_cast<std::size_t>(column)];
        grid.cells.push_back(button);
    }
    // Natural: 86 + 92 + 92 + 86 = 356; 44 spare pixels, 11 per column.
    const std::vector<Rect> rects = arrange(grid, {400, 25});
    EXPECT_EQ(widths(rects), (std::vector<int>{91, 91, 91, 91}));
    EXPECT_EQ(lefts(rects), (std::vector<int>{0, 97 + 6, 200 + 6, 303 + 6}));
}

TEST(GridLayout, SpanningCellsCoverTheirLinesAndWidenThemWhenNeeded)
{
    // An input spanning columns 1 and 2 (both weighted) beside a caption in column 0.
    Grid grid;
    grid.columns = {{0, 0}, {1, 0}, {1, 0}};
    Cell input = at(0, 1, {250, 20}, FILL_LEFT_RIGHT);
    input.column_span = 2;
    grid.cells = {at(0, 0, {90, 15}, FILL_LEFT), input};
    EXPECT_EQ(requested_size(grid), (Size{340, 20}));
    const std::vector<Rect> rects = arrange(grid, {400, 20});
    EXPECT_EQ(rects[0], (Rect{0, 2, 90, 15}));
    EXPECT_EQ(rects[1], (Rect{90, 0, 310, 20}));

    // Without weights the lacking width goes to the last spanned column.
    Grid plain;
    Cell wide = at(0, 0, {100, 10});
    wide.column_span = 2;
    plain.cells = {wide, at(1, 0, {30, 10}), at(1, 1, {20, 10})};
    EXPECT_EQ(requested_size(plain).width, 100);
    EXPECT_EQ(lefts(arrange(plain, {100, 20})), (std::vector<int>{0, 0, 30 + (70 - 20) / 2}));
}

TEST(GridLayout, EmptyLinesTakeNoSpaceUnlessTheyHaveAMinimum)
{
    Grid grid;
    grid.cells = {at(0, 0, {10, 10}), at(3, 0, {10, 10})};
    EXPECT_EQ(requested_size(grid).height, 20);

    grid.rows = {{0, 0}, {0, 0}, {0, 7}};
    EXPECT_EQ(requested_size(grid).height, 27);
    EXPECT_EQ(arrange(grid, {10, 27}).at(1).y, 17);
}

TEST(GridLayout, ShortSpaceIsTakenFromWeightedLinesDownToTheirMinimum)
{
    Grid grid;
    grid.rows = {{0, 0}, {1, 60}, {0, 0}};
    grid.cells = {at(0, 0, {10, 50}, FILL_ALL), at(1, 0, {10, 200}, FILL_ALL), at(2, 0, {10, 40}, FILL_ALL)};

    // 290 wanted, 250 given: the weighted middle row gives up 40.
    std::vector<Rect> rects = arrange(grid, {10, 250});
    EXPECT_EQ(rects[1], (Rect{0, 50, 10, 160}));
    EXPECT_EQ(rects[2].y, 210);

    // Below the minimum the middle row stays at 60 and the last row runs past the edge.
    rects = arrange(grid, {10, 100});
    EXPECT_EQ(rects[1].height, 60);
    EXPECT_EQ(rects[2], (Rect{0, 110, 10, 40}));
}

TEST(GridLayout, WidgetLargerThanItsShrunkCellIsCutToTheCell)
{
    Grid grid;
    grid.columns = {{1, 0}};
    grid.cells = {at(0, 0, {200, 10}, FILL_LEFT)};
    EXPECT_EQ(arrange(grid, {120, 10}).at(0), (Rect{0, 0, 120, 10}));
}

// A cell that gives up height down to `least` at shrink `stage` (and never before).
Cell shrinking(Cell cell, int stage, int least)
{
    cell.shrunk.assign(static_cast<std::size_t>(stage - 1), cell.natural);
    cell.shrunk.push_back({cell.natural.width, least});
    return cell;
}

// A window's column: a header that gives up height second, a form that never does, a list that
// gives up height first, a footer that never does.
Grid staged_column(int list_weight)
{
    Grid grid;
    grid.columns = {{1, 0}};
    grid.rows = {{0, 0}, {0, 0}, {list_weight, 0}, {0, 0}};
    grid.cells = {shrinking(at(0, 0, {10, 100}, FILL_ALL), 2, 50), at(1, 0, {10, 80}, FILL_ALL),
                  shrinking(at(2, 0, {10, 200}, FILL_ALL), 1, 60), at(3, 0, {10, 40}, FILL_ALL)};
    return grid;
}

TEST(GridLayout, ShortSpaceIsGivenUpStageByStage)
{
    struct Case {
        std::string name;
        int height;
        std::vector<int> heights;
    };
    const std::vector<Case> cases = {
        {"natural", 420, {100, 80, 200, 40}},
        {"stage 1 gives part of what it frees", 350, {100, 80, 130, 40}},
        {"stage 1 spent exactly", 280, {100, 80, 60, 40}},
        {"stage 2 follows once stage 1 is spent", 250, {70, 80, 60, 40}},
        {"every stage spent", 230, {50, 80, 60, 40}},
        {"beyond every stage nothing without a weight gives", 200, {50, 80, 60, 40}},
    };
    for (const Case& c : cases) {
        const std::vector<Rect> rects = arrange(staged_column(0), {10, c.height});
        EXPECT_EQ(heights(rects), c.heights) << c.name;
        // Rows follow each other without a gap or an overlap.
        for (std::size_t i = 1; i < rects.size(); ++i) EXPECT_EQ(rects[i].y, rects[i - 1].y + rects[i - 1].height) << c.name;
    }
    // Beyond every stage, weighted lines give up the rest as before.
    EXPECT_EQ(heights(arrange(staged_column(1), {10, 200})), (std::vector<int>{50, 80, 30, 40}));
    // A weight does not make a line give before its stage: the header still waits for the list.
    EXPECT_EQ(heights(arrange(staged_column(1), {10, 350})), (std::vector<int>{100, 80, 130, 40}));
}

TEST(GridLayout, RequestedSizeAtEachStage)
{
    const Grid grid = staged_column(0);
    EXPECT_EQ(ui::grid::shrink_stages(grid), 2);
    EXPECT_EQ(requested_size(grid).height, 420);
    EXPECT_EQ(requested_size(grid, 1).height, 280);
    EXPECT_EQ(requested_size(grid, 2).height, 230);
    EXPECT_EQ(requested_size(grid, 3).height, 230);
    EXPECT_EQ(ui::grid::shrunk_sizes(grid), (std::vector<Size>{{10, 280}, {10, 230}}));
    EXPECT_TRUE(ui::grid::shrunk_sizes(Grid{}).empty());
}

TEST(GridLayout, LinesOfOneStageGiveInProportionToWhatTheyCanGive)
{
    Grid grid;
    grid.cells = {shrinking(at(0, 0, {10, 100}, FILL_ALL), 1, 40), shrinking(at(1, 0, {10, 50}, FILL_ALL), 1, 20),
                  at(2, 0, {10, 10}, FILL_ALL)};
    // 160 wanted, 115 given: 45 of the 90 that stage 1 frees, 30 from the first and 15 from the second.
    EXPECT_EQ(heights(arrange(grid, {10, 115})), (std::vector<int>{70, 35, 10}));
    // The cuts add up exactly when the shares are not whole.
    EXPECT_EQ(heights(arrange(grid, {10, 159})), (std::vector<int>{100, 49, 10}));
}

// A container that holds a shrinking widget shrinks in the same stage, and its own grid then
// gives the widget exactly the room its row was given.
TEST(GridLayout, ContainersShrinkWithWhatTheyHold)
{
    Grid card;
    card.inner = {12, 20, 12, 12};
    card.rows = {{1, 0}};
    card.columns = {{1, 0}};
    card.cells = {shrinking(at(0, 0, {200, 180}, FILL_ALL), 1, 45)};
    EXPECT_EQ(ui::grid::shrunk_sizes(card), (std::vector<Size>{{224, 77}}));

    Grid window;
    window.columns = {{1, 0}};
    window.rows = {{0, 0}, {1, 0}, {0, 0}};
    Cell holder = at(1, 0, requested_size(card), FILL_ALL);
    holder.shrunk = ui::grid::shrunk_sizes(card);
    window.cells = {at(0, 0, {224, 100}, FILL_ALL), holder, at(2, 0, {224, 40}, FILL_ALL)};

    const std::vector<Rect> rects = arrange(window, {224, 250});
    EXPECT_EQ(rects[1], (Rect{0, 100, 224, 110}));
    EXPECT_EQ(arrange(card, {rects[1].width, rects[1].height}).at(0), (Rect{12, 20, 200, 78}));
}

TEST(GridLayout, ImageKeepsItsShapeWhenItShrinks)
{
    // A 300 x 100 logo beside two lines of text, as in the window's header; the logo may shrink to
    // nothing, so the text's height is the least the header keeps.
    Grid hero;
    hero.columns = {{0, 0}, {1, 0}};
    Cell logo = at(0, 0, {300, 100}, FILL_LEFT);
    logo.row_span = 2;
    logo.pad_x = {0, 14};
    logo.shrunk = {{0, 0}};
    logo.keep_aspect = true;
    hero.cells = {logo, at(0, 1, {200, 32}, FILL_LEFT), at(1, 1, {250, 21}, FILL_LEFT)};
    EXPECT_EQ(ui::grid::shrunk_sizes(hero), (std::vector<Size>{{14 + 250, 53}}));

    EXPECT_EQ(arrange(hero, {600, 100}).at(0), (Rect{0, 0, 300, 100}));
    std::vector<Rect> rects = arrange(hero, {600, 80});
    EXPECT_EQ(rects[0], (Rect{0, 0, 240, 80}));
    EXPECT_EQ(rects[1].x, 240 + 14) << "the text follows the narrower logo";
    rects = arrange(hero, {600, 53});
    EXPECT_EQ(rects[0], (Rect{0, 0, 159, 53}));
    EXPECT_EQ(rects[2].y, 32);

    // Cut across, the height follows the width and the logo stays centred in its rows.
    Grid narrow;
    narrow.cells = {logo};
    narrow.columns = {{1, 0}};
    EXPECT_EQ(arrange(narrow, {164, 100}).at(0), (Rect{0, 25, 150, 50}));
}

}  // namespace
