#include "win32_window/com_error.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "platform/win32/win32_error.h"

namespace ui::win32 {

void throw_com_error(HRESULT result, const std::string& context)
{
    std::array<char, 16> code{};
    std::snprintf(code.data(), code.size(), "0x%08lX", static_cast<unsigned long>(result));
    throw std::runtime_error(context + ": " + platform::win32::error_text(static_cast<DWORD>(result)) + " (" +
                             code.data() + ")");
}

}  // namespace ui::win32
