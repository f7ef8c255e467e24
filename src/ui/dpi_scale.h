#pragma once
// The form's figures are pixels at 96 dots per inch; the window works in the pixels of its monitor.
// Portable (no <windows.h>) so the arithmetic is tested on its own.

namespace ui {

inline constexpr int BASE_DPI = 96;

// `pixels` at 96 DPI as pixels at `dpi`, rounded half away from zero like MulDiv.
constexpr int scale_for_dpi(int pixels, int dpi)
{
    const long long product = static_cast<long long>(pixels) * dpi;
    const long long half = BASE_DPI / 2;
    return static_cast<int>(product >= 0 ? (product + half) / BASE_DPI : -((-product + half) / BASE_DPI));
}

// A font's height in pixels for a size in points.
constexpr int points_to_pixels(int points, int dpi)
{
    const long long product = static_cast<long long>(points) * dpi;
    return static_cast<int>((product + 36) / 72);
}

}  // namespace ui
