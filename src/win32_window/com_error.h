#pragma once
// Failed COM calls as exceptions with the system's text for the result code.

#include <windows.h>

#include <string>

namespace ui::win32 {

[[noreturn]] void throw_com_error(HRESULT result, const std::string& context);

// Throws for a failed result, passes a successful one.
inline void check_com(HRESULT result, const std::string& context)
{
    if (FAILED(result)) throw_com_error(result, context);
}

}  // namespace ui::win32
