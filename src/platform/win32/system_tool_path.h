#pragma once
// The full path of a tool given relative to the system folder. In a translation unit of its own so
// that test programs can link their own definition (tests/fixtures/tool_path_seam_win32.cpp), which
// points tools at the simulated print system on a real Windows machine. The installer links this
// one and starts tools from the system folder only.

#include <filesystem>
#include <string>

namespace platform::win32 {

std::filesystem::path system_tool_path(const std::wstring& relative);

}  // namespace platform::win32
