#include "ui/grid_layout.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace ui::grid {
namespace {

// Rows and columns are solved the same way; a cell seen along one axis.
struct AxisCell {
    int first = 0;
    int span = 1;
    int natural = 0;
    Padding pad;
    bool fill_before = false;
    bool fill_after = false;
    std::vector<int> shrunk;  // after stages 1, 2, ...

    // The extent the widget needs once the stages up to `stage` have given up their space.
    int extent(int stage) const
    {
        int size = std::max(0, natural);
        const auto given = std::min(static_cast<std::size_t>(std::max(0, stage)), shrunk.size());
        for (std::size_t i = 0; i < given; ++i) size = std::min(size, std::max(0, shrunk[i]));
        return size;
    }

    int required(int stage) const { return extent(stage) + pad.before + pad.after; }
};

struct Axis {
    std::vector<Line> lines;
    std::vector<AxisCell> cells;
    int inset_before = 0;
    int inset_after = 0;
};

Axis horizontal(const Grid& grid)
{
    Axis axis{grid.columns, {}, grid.inner.left, grid.inner.right};
    for (const Cell& cell : grid.cells) {
        std::vector<int> shrunk;
        for (const Size& size : cell.shrunk) shrunk.push_back(size.width);
        axis.cells.push_back({cell.column, std::max(1, cell.column_span), cell.natural.width, cell.pad_x,
                              cell.fill.left, cell.fill.right, std::move(shrunk)});
    }
    return axis;
}

Axis vertical(const Grid& grid)
{
    Axis axis{grid.rows, {}, grid.inner.top, grid.inner.bottom};
    for (const Cell& cell : grid.cells) {
        std::vector<int> shrunk;
        for (const Size& size : cell.shrunk) shrunk.push_back(size.height);
        axis.cells.push_back({cell.row, std::max(1, cell.row_span), cell.natural.height, cell.pad_y, cell.fill.top,
                              cell.fill.bottom, std::move(shrunk)});
    }
    return axis;
}

int stage_count(const Axis& axis)
{
    std::size_t count = 0;
    for (const AxisCell& cell : axis.cells) count = std::max(count, cell.shrunk.size());
    return static_cast<int>(count);
}

std::size_t line_count(const Axis& axis)
{
    std::size_t count = axis.lines.size();
    for (const AxisCell& cell : axis.cells) {
        count = std::max(count, static_cast<std::size_t>(std::max(0, cell.first) + cell.span));
    }
    return count;
}

int weight_of(const Axis& axis, std::size_t line)
{
    return line < axis.lines.size() ? std::max(0, axis.lines[line].weight) : 0;
}

int min_of(const Axis& axis, std::size_t line)
{
    return line < axis.lines.size() ? std::max(0, axis.lines[line].min_size) : 0;
}

// Shares `amount` among the lines [first, first + count) in proportion to their weights, with the
// running total rounded so that the shares add up exactly.
void share_by_weight(std::vector<int>& sizes, const Axis& axis, std::size_t first, std::size_t count, int amount)
{
    long long total_weight = 0;
    for (std::size_t i = first; i < first + count; ++i) total_weight += weight_of(axis, i);
    if (total_weight == 0) return;
    long long running = 0;
    long long given = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        running += weight_of(axis, i);
        const long long due = amount * running / total_weight;
        sizes[i] += static_cast<int>(due - given);
        given = due;
    }
}

// Line sizes at a shrink stage (0: the natural ones): single-line cells first, then cells spanning
// several lines, narrowest span first, adding what a span still lacks to its weighted lines, or to
// its last line when none is.
std::vector<int> natural_sizes(const Axis& axis, int stage)
{
    const std::size_t count = line_count(axis);
    std::vector<int> sizes(count);
    for (std::size_t i = 0; i < count; ++i) sizes[i] = min_of(axis, i);

    std::vector<const AxisCell*> spanning;
    for (const AxisCell& cell : axis.cells) {
        if (cell.first < 0) continue;
        if (cell.span == 1) {
            int& size = sizes[static_cast<std::size_t>(cell.first)];
            size = std::max(size, cell.required(stage));
        } else {
            spanning.push_back(&cell);
        }
    }
    std::stable_sort(spanning.begin(), spanning.end(),
                     [](const AxisCell* a, const AxisCell* b) { return a->span < b->span; });
    for (const AxisCell* cell : spanning) {
        const auto first = static_cast<std::size_t>(cell->first);
        const auto span = static_cast<std::size_t>(cell->span);
        const int current = std::accumulate(sizes.begin() + static_cast<std::ptrdiff_t>(first),
                                            sizes.begin() + static_cast<std::ptrdiff_t>(first + span), 0);
        const int lacking = cell->required(stage) - current;
        if (lacking <= 0) continue;
        bool weighted = false;
        for (std::size_t i = first; i < first + span; ++i) weighted = weighted || weight_of(axis, i) > 0;
        if (weighted) {
            share_by_weight(sizes, axis, first, span, lacking);
        } else {
            sizes[first + span - 1] += lacking;
        }
    }
    return sizes;
}

// Takes up to `deficit` from the weighted lines in proportion to their weights, never below a
// line's minimum; a line that reaches its minimum leaves the rest to the others.
void shrink_weighted(std::vector<int>& sizes, const Axis& axis, int deficit)
{
    while (deficit > 0) {
        long long total_weight = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (sizes[i] > min_of(axis, i)) total_weight += weight_of(axis, i);
        }
        if (total_weight == 0) return;
        long long running = 0;
        long long taken_due = 0;
        int taken = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (sizes[i] <= min_of(axis, i) || weight_of(axis, i) == 0) continue;
            running += weight_of(axis, i);
            const long long due = deficit * running / total_weight;
            const int cut = std::min(static_cast<int>(due - taken_due), sizes[i] - min_of(axis, i));
            taken_due = due;
            sizes[i] -= cut;
            taken += cut;
        }
        if (taken == 0) return;
        deficit -= taken;
    }
}

int total(const std::vector<int>& sizes) { return std::accumulate(sizes.begin(), sizes.end(), 0); }

// Takes `deficit` (less than what the stage frees) from the lines that give something between
// `before` and `after`, in proportion to what each gives, with the running total rounded so that
// the cuts add up exactly.
void give_up_in_proportion(std::vector<int>& before, const std::vector<int>& after, int deficit)
{
    long long giving = 0;
    for (std::size_t i = 0; i < before.size(); ++i) giving += before[i] - after[i];
    if (giving <= 0) return;
    long long running = 0;
    long long taken = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        running += before[i] - after[i];
        const long long due = deficit * running / giving;
        before[i] -= static_cast<int>(due - taken);
        taken = due;
    }
}

std::vector<int> solved_sizes(const Axis& axis, int extent)
{
    std::vector<int> sizes = natural_sizes(axis, 0);
    const int available = extent - axis.inset_before - axis.inset_after;
    if (available >= total(sizes)) {
        share_by_weight(sizes, axis, 0, sizes.size(), available - total(sizes));
        return sizes;
    }
    const int stages = stage_count(axis);
    for (int stage = 1; stage <= stages; ++stage) {
        std::vector<int> shrunk = natural_sizes(axis, stage);
        for (std::size_t i = 0; i < sizes.size(); ++i) shrunk[i] = std::min(shrunk[i], sizes[i]);
        if (total(shrunk) <= available) {
            give_up_in_proportion(sizes, shrunk, total(sizes) - available);
            return sizes;
        }
        sizes = std::move(shrunk);
    }
    shrink_weighted(sizes, axis, total(sizes) - available);
    return sizes;
}

struct Span {
    int start = 0;
    int size = 0;
};

std::vector<Span> place(const Axis& axis, int extent)
{
    const std::vector<int> sizes = solved_sizes(axis, extent);
    std::vector<int> offsets(sizes.size() + 1, axis.inset_before);
    for (std::size_t i = 0; i < sizes.size(); ++i) offsets[i + 1] = offsets[i] + sizes[i];

    std::vector<Span> spans;
    for (const AxisCell& cell : axis.cells) {
        const auto first = static_cast<std::size_t>(std::max(0, cell.first));
        const std::size_t last = first + static_cast<std::size_t>(cell.span);
        const int start = offsets[first] + cell.pad.before;
        const int room = std::max(0, offsets[last] - offsets[first] - cell.pad.before - cell.pad.after);
        const int size = cell.fill_before && cell.fill_after ? room : std::min(std::max(0, cell.natural), room);
        int offset = (room - size) / 2;
        if (cell.fill_before) offset = 0;
        else if (cell.fill_after) offset = room - size;
        spans.push_back({start + offset, size});
    }
    return spans;
}

}  // namespace

Size requested_size(const Grid& grid, int stage)
{
    const auto total_of = [stage](const Axis& axis) {
        return total(natural_sizes(axis, stage)) + axis.inset_before + axis.inset_after;
    };
    return {total_of(horizontal(grid)), total_of(vertical(grid))};
}

int shrink_stages(const Grid& grid)
{
    std::size_t count = 0;
    for (const Cell& cell : grid.cells) count = std::max(count, cell.shrunk.size());
    return static_cast<int>(count);
}

std::vector<Size> shrunk_sizes(const Grid& grid)
{
    std::vector<Size> sizes;
    for (int stage = 1; stage <= shrink_stages(grid); ++stage) sizes.push_back(requested_size(grid, stage));
    return sizes;
}

std::vector<Rect> arrange(const Grid& grid, Size container)
{
    const std::vector<Span> ys = place(vertical(grid), container.height);
    // An image's width follows the height it was given.
    Axis across = horizontal(grid);
    std::vector<int> shaped_width(grid.cells.size(), 0);
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        const Cell& cell = grid.cells[i];
        if (!cell.keep_aspect || cell.natural.height <= 0) continue;
        shaped_width[i] = static_cast<int>(static_cast<long long>(cell.natural.width) * ys[i].size / cell.natural.height);
        across.cells[i].natural = std::min(across.cells[i].natural, shaped_width[i]);
    }
    const std::vector<Span> xs = place(across, container.width);

    std::vector<Rect> rects;
    rects.reserve(grid.cells.size());
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        Rect rect{xs[i].start, ys[i].start, xs[i].size, ys[i].size};
        const Cell& cell = grid.cells[i];
        if (cell.keep_aspect && cell.natural.width > 0 && rect.width < shaped_width[i]) {
            // Cut across: the height follows the width, in the same place of the cell as before.
            const int height = static_cast<int>(static_cast<long long>(cell.natural.height) * rect.width / cell.natural.width);
            if (!cell.fill.top) rect.y += cell.fill.bottom ? rect.height - height : (rect.height - height) / 2;
            rect.height = height;
        }
        rects.push_back(rect);
    }
    return rects;
}

}  // namespace ui::grid
