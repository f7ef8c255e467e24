#pragma once
// The environment a child of the elevated program starts with. The program runs with administrator
// rights but with the variables of the user who started it, and a variable can decide what code a
// child loads (COR_ENABLE_PROFILING with COR_PROFILER_PATH makes PowerShell load any DLL,
// PSModulePath any module, PATH any program). So a child gets only the system's own description of
// the machine and the account's profile folders as they are, and the variables that locate code or
// scratch space pinned to values the program chose.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct EnvironmentVariable {
    std::string name;
    std::string value;
    bool operator==(const EnvironmentVariable&) const = default;
};

// The names a child takes over as they are (letter case does not count).
inline constexpr std::string_view INHERITED_VARIABLES[] = {
    "ALLUSERSPROFILE",
    "APPDATA",
    "CommonProgramFiles",
    "CommonProgramFiles(x86)",
    "CommonProgramW6432",
    "COMPUTERNAME",
    "HOMEDRIVE",
    "HOMEPATH",
    "LOCALAPPDATA",
    "NUMBER_OF_PROCESSORS",
    "OS",
    "PATHEXT",
    "PROCESSOR_ARCHITECTURE",
    "PROCESSOR_ARCHITEW6432",
    "PROCESSOR_IDENTIFIER",
    "PROCESSOR_LEVEL",
    "PROCESSOR_REVISION",
    "ProgramFiles",
    "ProgramFiles(x86)",
    "ProgramW6432",
    "PUBLIC",
    "SystemDrive",
    "USERDOMAIN",
    "USERNAME",
    "USERPROFILE",
};

// The child's environment: of `parent`, the variables named in INHERITED_VARIABLES or in
// `also_inherited`, then every `pinned` one with its value, replacing one of the same name. Entries
// without a name (Windows keeps each drive's current folder as "=C:") are dropped. Sorted by name,
// letter case not counting, as CreateProcess wants the block.
std::vector<EnvironmentVariable> child_environment(std::span<const EnvironmentVariable> parent,
                                                   std::span<const EnvironmentVariable> pinned,
                                                   std::span<const std::string_view> also_inherited = {});

}  // namespace platform
