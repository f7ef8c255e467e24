#pragma once
// The environment a child starts with. The installer runs elevated but with the variables of the
// user who started it, so a variable that decides what code a child loads is pinned here.

#include <string>
#include <string_view>

namespace platform::win32 {

// `block` (entries "NAME=value", each ending in a NUL, the block ending in one more) with the
// variable `name` set to `value`: an existing entry of that name in any letter case is replaced,
// else the entry is inserted where the block's case-blind order puts it. Returns the new block.
std::wstring with_variable(std::wstring_view block, std::wstring_view name, std::wstring_view value);

// This process's environment with PSModulePath set to the system's modules folder only.
std::wstring child_environment_block();

}  // namespace platform::win32
