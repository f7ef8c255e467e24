#include "win32_window/image_decoder.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "text/path_text.h"
#include "win32_window/com_error.h"

namespace ui::win32 {
namespace {

using Microsoft::WRL::ComPtr;

// Far beyond any logo; keeps the pixel buffer's size arithmetic in range.
constexpr UINT MAX_SIDE = 16384;

}  // namespace

Image decode_image_file(const std::filesystem::path& file)
{
    const std::string context = "Cannot decode the image " + text::path_utf8(file);

    ComPtr<IWICImagingFactory> factory;
    check_com(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
              context);
    ComPtr<IWICBitmapDecoder> decoder;
    check_com(factory->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                 &decoder),
              context);
    ComPtr<IWICBitmapFrameDecode> frame;
    check_com(decoder->GetFrame(0, &frame), context);

    // 32bppBGRA is the one straight-alpha format every WIC version converts to.
    ComPtr<IWICFormatConverter> converter;
    check_com(factory->CreateFormatConverter(&converter), context);
    check_com(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                    WICBitmapPaletteTypeCustom),
              context);

    UINT width = 0;
    UINT height = 0;
    check_com(converter->GetSize(&width, &height), context);
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE) {
        throw std::runtime_error(context + ": unsupported size " + std::to_string(width) + "x" + std::to_string(height));
    }

    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    const UINT stride = width * 4;
    image.rgba.resize(static_cast<std::size_t>(stride) * height);
    check_com(converter->CopyPixels(nullptr, stride, static_cast<UINT>(image.rgba.size()), image.rgba.data()), context);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) std::swap(image.rgba[i], image.rgba[i + 2]);
    return image;
}

}  // namespace ui::win32
