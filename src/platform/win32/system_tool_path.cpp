#include "platform/win32/system_tool_path.h"

#include "platform/win32/program_path.h"

namespace platform::win32 {

// Joined as text, not with path::operator/, which would let a name like "D:tool.exe" replace the
// folder; such a name now simply names no file.
std::filesystem::path system_tool_path(const std::wstring& relative)
{
    return std::filesystem::path(system_directory().native() + L'\\' + relative);
}

}  // namespace platform::win32
