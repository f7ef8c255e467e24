/*
 * Turns the tree of built controls into window positions by walking it recursively. Sizes flow
 * upwards: a control is measured from its font, text or fixed figures, and a container from the
 * grid built out of its children. Rectangles flow downwards: each container's rectangle is split
 * by its grid, and every cell is passed on to the child it belongs to. Both directions read the
 * live windows and the fonts in the context, so the controls must exist and the font set must be
 * present beforehand.
 */
#include "win32_window/form_layout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/dpi_scale.h"
#include "win32_window/gdi_object.h"
#include "win32_window/status_line.h"
#include "win32_window/window_text.h"

namespace ui::win32 {
namespace {

// Figures of the look the form's controls have on Windows, in 96-DPI pixels.
constexpr int BUTTON_MIN_WIDTH = 75;
constexpr int BUTTON_MIN_CHARS = 11;
constexpr int BUTTON_PAD_X = 8;
constexpr int BUTTON_PAD_Y = 4;
constexpr int BUTTON_BORDER = 2;
constexpr int ENTRY_EXTRA_WIDTH = 8;  // borders and margins beside the text
constexpr int ENTRY_EXTRA_HEIGHT = 8;
constexpr int RADIO_GAP = 5;
constexpr int PROGRESS_LENGTH = 100;
constexpr int PROGRESS_THICKNESS = 16;
constexpr int LIST_MIN_CHARS = 20;
constexpr int GROUP_BORDER = 2;

// Keeps one device context for its whole life and selects a font into it only for the length of a
// measurement. The layout context is held by reference, so it must outlive this object.
class Measurer {
public:
    Measurer(HWND parent, const LayoutContext& context) : dc_(parent), context_(context) {}

    int scale(int pixels) const { return scale_for_dpi(pixels, context_.dpi); }

    // As a control draws its text: an access key's & takes no room.
    grid::Size text_size(TextStyle style, const std::wstring& text) const
    {
        const SelectedObject font(dc_.get(), context_.fonts->font_for(style));
        RECT bounds{};
        ::DrawTextW(dc_.get(), text.c_str(), static_cast<int>(text.size()), &bounds, DT_CALCRECT | DT_SINGLELINE);
        // The line height is a lower bound, so an empty text still takes one line instead of
        // collapsing.
        return {bounds.right - bounds.left, std::max<int>(bounds.bottom - bounds.top, line_height(style))};
    }

    int line_height(TextStyle style) const
    {
        const SelectedObject font(dc_.get(), context_.fonts->font_for(style));
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc_.get(), &metrics);
        return metrics.tmHeight;
    }

    // The width of one digit, which is what a width in characters counts.
    int char_width() const { return text_size(TextStyle::normal, L"0").width; }

    int wrapped_height(TextStyle style, const std::wstring& text, int width) const
    {
        const SelectedObject font(dc_.get(), context_.fonts->font_for(style));
        // The width goes in and DrawTextW extends the bottom to fit the wrapped lines. Unlike in
        // text_size, an ampersand counts as an ordinary character here.
        RECT bounds{0, 0, width, 0};
        ::DrawTextW(dc_.get(), text.c_str(), static_cast<int>(text.size()), &bounds,
                    DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
        return std::max<int>(bounds.bottom - bounds.top, line_height(style));
    }

    grid::Size natural_control_size(const BuiltNode& built) const
    {
        const FormNode& node = *built.node;
        switch (node.kind) {
        case NodeKind::label:
            return text_size(node.style, window_text(built.window));
        case NodeKind::status_text: {
            // The width is the same whatever the text says, so a new status message can change
            // only the height. That height is measured on the text already shortened to max_lines,
            // not on the full window text.
            const int width = scale(node.wrap_width);
            const HFONT font = context_.fonts->font_for(node.style);
            const std::wstring shown = fitted_status_text(dc_.get(), font, window_text(built.window), width, node.max_lines);
            return {width, wrapped_height(node.style, shown, width)};
        }
        case NodeKind::logo:
            return context_.logo;
        case NodeKind::entry:
            return {node.width_chars * char_width() + scale(ENTRY_EXTRA_WIDTH),
                    line_height(TextStyle::normal) + scale(ENTRY_EXTRA_HEIGHT)};
        case NodeKind::radio_button:
        case NodeKind::check_box: {
            const int check = ::GetSystemMetricsForDpi(SM_CXMENUCHECK, static_cast<UINT>(context_.dpi));
            const grid::Size text = text_size(TextStyle::normal, window_text(built.window));
            return {check + scale(RADIO_GAP) + text.width, std::max(check, text.height) + scale(2)};
        }
        case NodeKind::push_button:
            return button_size(built);
        case NodeKind::list_box: {
            // The list box itself reports its line height, so it needs its font before the form is
            // measured. Twelve lines of 16 pixels with a 1-pixel border make 12 * 16 + 2 = 194.
            const auto item_height = static_cast<int>(::SendMessageW(built.window, LB_GETITEMHEIGHT, 0, 0));
            const int border = ::GetSystemMetricsForDpi(SM_CYBORDER, static_cast<UINT>(context_.dpi));
            const int scroll_bar = ::GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(context_.dpi));
            return {LIST_MIN_CHARS * char_width() + scroll_bar + 2 * border, node.height_lines * item_height + 2 * border};
        }
        case NodeKind::progress_bar:
            return {scale(PROGRESS_LENGTH), scale(PROGRESS_THICKNESS)};
        case NodeKind::frame:
        case NodeKind::group_box:
            break;
        }
        // Containers have no size of their own here; measure sizes them through their grids and
        // does not call this for them.
        return {};
    }

    // What a shrinking control still needs once its stage has given up its space: its natural width,
    // and `min_lines` lines of a list box or `min_height` pixels of anything else.
    grid::Size least_control_size(const BuiltNode& built, grid::Size natural) const
    {
        const FormNode& node = *built.node;
        if (node.kind == NodeKind::list_box && node.min_lines > 0) {
            const auto item_height = static_cast<int>(::SendMessageW(built.window, LB_GETITEMHEIGHT, 0, 0));
            const int border = ::GetSystemMetricsForDpi(SM_CYBORDER, static_cast<UINT>(context_.dpi));
            // Three lines of 16 pixels with a 1-pixel border leave 50. The minimum with the
            // natural height keeps a short list from growing when its stage is reached.
            return {natural.width, std::min(natural.height, node.min_lines * item_height + 2 * border)};
        }
        return {natural.width, std::min(natural.height, scale(node.min_height))};
    }

    // The top inset is a whole text line, which leaves room for the title; the other sides need
    // only the border.
    grid::Insets group_box_insets() const
    {
        const int border = scale(GROUP_BORDER);
        return {border, line_height(TextStyle::normal), border, border};
    }

private:
    grid::Size button_size(const BuiltNode& built) const
    {
        const FormNode& node = *built.node;
        const grid::Size text = text_size(TextStyle::normal, window_text(built.window));
        const int pad_x = scale(node.accent ? ACCENT_PAD_X : BUTTON_PAD_X);
        const int pad_y = scale(node.accent ? ACCENT_PAD_Y : BUTTON_PAD_Y);
        const int border = scale(BUTTON_BORDER);
        // The wider of two minimums applies: with 7-pixel digits at 96 DPI, max(75, 11 * 7) = 77.
        // A plain button whose text is 60 wide then needs 60 + 2 * (8 + 2) = 80, so its text
        // decides.
        const int min_width = std::max(scale(BUTTON_MIN_WIDTH), BUTTON_MIN_CHARS * char_width());
        return {std::max(min_width, text.width + 2 * (pad_x + border)), text.height + 2 * (pad_y + border)};
    }

    WindowDc dc_;
    const LayoutContext& context_;
};

// A widget's natural size and what it still needs after each shrink stage.
struct Measured {
    grid::Size natural;
    // Entry i is the size after stage i + 1; an empty vector means the widget never gives up
    // space.
    std::vector<grid::Size> shrunk;
};

// Declared ahead because measure and grid_of call each other: a container's size needs its grid,
// and the grid needs the sizes of the children. The recursion ends at the controls.
Measured measure(const BuiltNode& built, const Measurer& measurer);

grid::Grid grid_of(const BuiltNode& built, const Measurer& measurer)
{
    const FormNode& node = *built.node;
    const auto scaled_lines = [&](const std::vector<grid::Line>& lines) {
        std::vector<grid::Line> out;
        for (const grid::Line& line : lines) out.push_back({line.weight, measurer.scale(line.min_size)});
        return out;
    };
    grid::Grid result;
    result.rows = scaled_lines(node.rows);
    result.columns = scaled_lines(node.columns);
    result.inner = {measurer.scale(node.padding.left), measurer.scale(node.padding.top), measurer.scale(node.padding.right),
                    measurer.scale(node.padding.bottom)};
    // The frame's insets come on top of the padding: at 96 DPI a left padding of 12 becomes 12 + 2
    // = 14.
    if (node.kind == NodeKind::group_box) {
        const grid::Insets frame = measurer.group_box_insets();
        result.inner.left += frame.left;
        result.inner.top += frame.top;
        result.inner.right += frame.right;
        result.inner.bottom += frame.bottom;
    }
    // Cells are added in the order of the children, because place later matches the two by index.
    for (const BuiltNode& child : built.children) {
        const Placement& place = child.node->place;
        grid::Cell cell;
        cell.row = place.row;
        cell.column = place.column;
        cell.row_span = place.row_span;
        cell.column_span = place.column_span;
        cell.fill = place.fill;
        cell.pad_x = {measurer.scale(place.pad_x.before), measurer.scale(place.pad_x.after)};
        cell.pad_y = {measurer.scale(place.pad_y.before), measurer.scale(place.pad_y.after)};
        Measured measured = measure(child, measurer);
        cell.natural = measured.natural;
        cell.shrunk = std::move(measured.shrunk);
        cell.keep_aspect = child.node->kind == NodeKind::logo;
        result.cells.push_back(std::move(cell));
    }
    return result;
}

Measured measure(const BuiltNode& built, const Measurer& measurer)
{
    const FormNode& node = *built.node;
    if (node.kind == NodeKind::frame || node.kind == NodeKind::group_box) {
        const grid::Grid grid = grid_of(built, measurer);
        // A container returns before shrink_stage is looked at, so a stage set on a frame or group
        // box has no effect; only its children's stages count.
        return {grid::requested_size(grid), grid::shrunk_sizes(grid)};
    }
    Measured measured{measurer.natural_control_size(built), {}};
    if (node.shrink_stage > 0) {
        grid::Size least = measurer.least_control_size(built, measured.natural);
        // The height check avoids a division by zero for a logo without a size. A 200 x 80 logo
        // cut to a height of 40 becomes 100 wide, and cut to 0 it loses its width too.
        if (node.kind == NodeKind::logo && measured.natural.height > 0) {
            // An image keeps its shape.
            least.width = static_cast<int>(static_cast<long long>(measured.natural.width) * least.height /
                                           measured.natural.height);
        }
        // Stages before the control's own keep the natural size: stage 2 yields {natural, least},
        // stage 1 just {least}.
        measured.shrunk.assign(static_cast<std::size_t>(node.shrink_stage - 1), measured.natural);
        measured.shrunk.push_back(least);
    }
    return measured;
}

// Collects the moves so that the windows change position together when the destructor ends the
// batch. If no batch could be started, move positions each window directly.
class Placer {
public:
    explicit Placer(int count) : positions_(::BeginDeferWindowPos(count)) {}
    Placer(const Placer&) = delete;
    Placer& operator=(const Placer&) = delete;
    ~Placer()
    {
        if (positions_ != nullptr) ::EndDeferWindowPos(positions_);
    }

    void move(HWND window, const grid::Rect& rect)
    {
        // SWP_NOZORDER matters because the z-order is also the Tab order; without it, the null
        // insert-after handle would bring each moved window to the top.
        constexpr UINT FLAGS = SWP_NOZORDER | SWP_NOACTIVATE;
        if (positions_ != nullptr) {
            // The call may return a different handle, so the stored one has to be replaced every
            // time.
            positions_ = ::DeferWindowPos(positions_, window, nullptr, rect.x, rect.y, rect.width, rect.height, FLAGS);
        }
        if (positions_ == nullptr) ::SetWindowPos(window, nullptr, rect.x, rect.y, rect.width, rect.height, FLAGS);
    }

private:
    HDWP positions_;
};

// The rectangle is in the parent window's client coordinates, while a grid's cells count from
// their container's corner. A cell at (14, 28) in a container at (12, 60) therefore lands at (26,
// 88).
void place(const BuiltNode& built, const grid::Rect& rect, const Measurer& measurer, Placer& placer, FormPlacement& placed)
{
    if (built.window != nullptr) placer.move(built.window, rect);
    if (built.node->kind == NodeKind::logo) placed.logo = {rect.width, rect.height};
    if (built.children.empty()) return;
    // Building the grid measures the whole subtree again, so a control is measured once for each
    // container around it.
    const std::vector<grid::Rect> cells = grid::arrange(grid_of(built, measurer), {rect.width, rect.height});
    for (std::size_t i = 0; i < built.children.size(); ++i) {
        const grid::Rect& cell = cells[i];
        place(built.children[i], {rect.x + cell.x, rect.y + cell.y, cell.width, cell.height}, measurer, placer, placed);
    }
}

// Frames without a window add nothing themselves, but their children are still counted.
int window_count(const BuiltNode& built)
{
    int count = built.window != nullptr ? 1 : 0;
    for (const BuiltNode& child : built.children) count += window_count(child);
    return count;
}

}  // namespace

grid::Size natural_form_size(HWND parent, const FormControls& form, const LayoutContext& context)
{
    const Measurer measurer(parent, context);
    return measure(form.root(), measurer).natural;
}

FormPlacement layout_form(HWND parent, const FormControls& form, grid::Size client, const LayoutContext& context)
{
    const Measurer measurer(parent, context);
    FormPlacement placed;
    {
        Placer placer(window_count(form.root()));
        place(form.root(), {0, 0, client.width, client.height}, measurer, placer, placed);
    }
    return placed;
}

}  // namespace ui::win32
