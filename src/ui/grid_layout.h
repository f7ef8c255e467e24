#pragma once
// A row/column grid geometry manager for one container: every line gets the natural size of what
// it holds, spare space goes to the lines by weight, and each widget sits in its cell by the edges
// it is stretched to. Short space is given up in stages, so that what matters least shrinks first.
// Pure arithmetic on pixels, so the form's placement is tested without a window.

#include <vector>

namespace ui::grid {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Space kept free before and after a widget on one axis: (left, right) or (above, below).
struct Padding {
    int before = 0;
    int after = 0;
};

// A container's inner padding between its edges and its grid.
struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The cell edges a widget is stretched to. Stretched to both edges of an axis it takes the cell's
// whole extent; to one edge it keeps its natural extent against that edge; to none it is centred.
struct Fill {
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
};

inline constexpr Fill FILL_NONE{};
inline constexpr Fill FILL_LEFT{.left = true};
inline constexpr Fill FILL_LEFT_RIGHT{.left = true, .right = true};
inline constexpr Fill FILL_TOP_BOTTOM{.top = true, .bottom = true};
inline constexpr Fill FILL_ALL{.left = true, .right = true, .top = true, .bottom = true};

// One row or column. A line that holds nothing and has no minimum takes no space.
struct Line {
    int weight = 0;
    int min_size = 0;
};

struct Cell {
    int row = 0;
    int column = 0;
    int row_span = 1;
    int column_span = 1;
    Fill fill;
    Padding pad_x;
    Padding pad_y;
    Size natural;
    // What the widget still needs once shrink stages 1 to i + 1 have given up their space: entry 0
    // after stage 1, entry 1 after stage 2, and so on; later stages keep the last entry, and an empty
    // list means the widget never shrinks. A container's list is its own grid's requested_size at
    // each stage (shrunk_sizes). No entry is taken larger than the one before it or than `natural`.
    std::vector<Size> shrunk;
    // The widget keeps the shape of `natural` (an image): its width follows from the height it is
    // given, and where the width is cut, the height follows the width.
    bool keep_aspect = false;
};

// Lines that cells reach beyond `rows` and `columns` exist with weight 0.
struct Grid {
    std::vector<Line> rows;
    std::vector<Line> columns;
    Insets inner;
    std::vector<Cell> cells;
};

// The size at which every cell gets its natural size and padding, inner padding included; with a
// `stage` above 0, the size once the shrink stages up to that one have given up their space.
Size requested_size(const Grid& grid, int stage = 0);

// The highest shrink stage of any cell: the number of entries of shrunk_sizes.
int shrink_stages(const Grid& grid);

// requested_size at stages 1 to shrink_stages(grid): the `shrunk` list of a cell holding this grid.
std::vector<Size> shrunk_sizes(const Grid& grid);

// Each cell's widget rectangle, in the order of `grid.cells`, relative to the container's top-left
// corner. Spare space is shared by weight. When space is short, the lines give it up stage by
// stage: first what stage 1 frees, until the container fits or stage 1 is spent, then stage 2,
// and so on; within a stage each line gives in proportion to what it can give. When every stage
// is spent, weighted lines give up the rest, down to their minimum, and what still does not fit
// runs past the container's far edge.
std::vector<Rect> arrange(const Grid& grid, Size container);

}  // namespace ui::grid
