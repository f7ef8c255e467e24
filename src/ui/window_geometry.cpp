#include "ui/window_geometry.h"

#include <algorithm>

#include "ui/dpi_scale.h"

namespace ui {
namespace {

// The frame's size around a client area of `client` 96-DPI pixels at `dpi`.
PixelSize frame_size(PixelSize client, int dpi, FrameInsets frame)
{
    return {scale_for_dpi(client.width, dpi) + frame.left + frame.right,
            scale_for_dpi(client.height, dpi) + frame.top + frame.bottom};
}

PixelSize cut_to(PixelSize size, ScreenRect work_area)
{
    if (work_area.empty()) return size;
    return {std::min(size.width, work_area.width()), std::min(size.height, work_area.height())};
}

}  // namespace

PixelSize min_track_size(ScreenRect work_area, int dpi, FrameInsets frame, PixelSize minimum)
{
    return cut_to(frame_size(minimum, dpi, frame), work_area);
}

WindowFit fit_window(const WindowRequest& request)
{
    const PixelSize client{std::max(request.wanted.width, request.minimum.width),
                           std::max(request.wanted.height, request.minimum.height)};
    const PixelSize size = cut_to(frame_size(client, request.dpi, request.frame), request.work_area);
    const ScreenRect& work = request.work_area;
    int left = work.left;
    int top = work.top;
    if (!work.empty()) {
        // Both differences are at least 0 now, so halving rounds down.
        left += (work.width() - size.width) / 2;
        top += (work.height() - size.height) / 2;
    }
    return {{left, top, left + size.width, top + size.height},
            min_track_size(work, request.dpi, request.frame, request.minimum)};
}

ScreenRect keep_inside(ScreenRect rect, ScreenRect work_area)
{
    if (work_area.empty()) return rect;
    const int width = std::min(rect.width(), work_area.width());
    const int height = std::min(rect.height(), work_area.height());
    const int left = std::clamp(rect.left, work_area.left, work_area.right - width);
    const int top = std::clamp(rect.top, work_area.top, work_area.bottom - height);
    return {left, top, left + width, top + height};
}

}  // namespace ui
