#include "win32_window/logo_bitmap.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "platform/win32/win32_error.h"

namespace ui::win32 {
namespace {

std::uint8_t blend(std::uint8_t colour, std::uint8_t alpha, std::uint8_t background)
{
    return static_cast<std::uint8_t>((colour * alpha + background * (255 - alpha) + 127) / 255);
}

}  // namespace

// 24 bits per pixel: a 32-bit bitmap with alpha would make the static control keep a copy of its own.
UniqueBitmap opaque_bitmap(const Image& image, COLORREF background)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        throw std::invalid_argument("The logo image has no pixels or the wrong number of them");
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) platform::win32::throw_last_error("Cannot create the logo bitmap");

    const auto stride = (static_cast<std::size_t>(image.width) * 3 + 3) & ~static_cast<std::size_t>(3);
    auto* const rows = static_cast<std::uint8_t*>(bits);
    const std::uint8_t back_red = GetRValue(background);
    const std::uint8_t back_green = GetGValue(background);
    const std::uint8_t back_blue = GetBValue(background);
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* out = rows + static_cast<std::size_t>(y) * stride;
        const std::uint8_t* in = image.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4;
        for (int x = 0; x < image.width; ++x, in += 4, out += 3) {
            out[0] = blend(in[2], in[3], back_blue);
            out[1] = blend(in[1], in[3], back_green);
            out[2] = blend(in[0], in[3], back_red);
        }
    }
    ::GdiFlush();
    return bitmap;
}

}  // namespace ui::win32
