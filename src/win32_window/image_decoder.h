#pragma once
// Image files decoded by the Windows Imaging Component. Needs COM on the calling thread.

#include <filesystem>

#include "ui/main_window.h"

namespace ui::win32 {

// The first frame of the image as straight (not premultiplied) RGBA; throws with a message naming
// the file when it cannot be read or is no image the system can decode.
Image decode_image_file(const std::filesystem::path& file);

}  // namespace ui::win32
