#pragma once
// Where the main window goes and how large it may be, from the work area of the monitor it opens
// on: pure arithmetic on device pixels, so every screen size, scaling and taskbar is tested
// without a window.

namespace ui {

// A rectangle of the virtual screen in device pixels; right and bottom lie just outside it, as in
// Win32's RECT. A second monitor left of or above the primary one has negative coordinates.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The window's frame (borders and caption) around its client area, in device pixels at the
// window's DPI: what AdjustWindowRectExForDpi adds on each side.
struct FrameInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A size in pixels: of a client area in 96-DPI pixels, or of a window in device pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct WindowRequest {
    // The monitor's work area: its screen less the taskbar and docked bars.
    ScreenRect work_area;
    int dpi = 96;
    FrameInsets frame;
    // Client sizes in 96-DPI pixels: what the layout wants, and the least the operator may drag
    // the window to.
    PixelSize wanted;
    PixelSize minimum;
};

struct WindowFit {
    ScreenRect window;     // the frame's rectangle, for SetWindowPos
    PixelSize min_track;   // the frame's least size, for WM_GETMINMAXINFO
};

// The window with a client area of `wanted` (at least `minimum`) scaled to the DPI, each side cut to
// the work area's, centred in the work area with the offsets rounded down. `min_track` is
// `minimum` scaled and cut the same way. An empty work area (the monitor unknown) cuts nothing and
// puts the window at its top-left corner.
WindowFit fit_window(const WindowRequest& request);

// The least size of the frame for a client area of `minimum` 96-DPI pixels, each side no larger
// than the work area's: the same as fit_window(...).min_track.
PixelSize min_track_size(ScreenRect work_area, int dpi, FrameInsets frame, PixelSize minimum);

// `rect` moved as little as possible, and cut where it is larger, so that it lies inside
// `work_area`; an empty work area leaves it as it is.
ScreenRect keep_inside(ScreenRect rect, ScreenRect work_area);

}  // namespace ui
