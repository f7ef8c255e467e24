#pragma once
// What the tests run against the real PowerShell share. Their environment (set by CMake) names the
// real PowerShell (PRINTSIM_POWERSHELL), the stub module folder and printsim; printsim, put in
// place of powershell.exe by SimulatedPrintSystem, then hands every script to the real one.

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/powershell.h"
#include "platform/platform.h"
#include "printsim/printsim_fixture.h"
#include "text/path_text.h"
#include "text/whitespace.h"

namespace real_powershell {

// The version of the PowerShell that judges the scripts, as it reports itself.
inline std::string version()
{
    const testing_support::SimulatedPrintSystem sim;
    return text::trim(commands::run_powershell("$PSVersionTable.PSVersion.ToString()").stdout_text);
}

// Lines for scripts/test to show, in the file named by QEL_POWERSHELL_SUMMARY.
inline void write_summary(const std::vector<std::string>& lines)
{
    const std::optional<std::string> path = platform::get_env("QEL_POWERSHELL_SUMMARY");
    if (!path || path->empty()) return;
    std::ofstream out(text::utf8_path(*path), std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
}

// PowerShell 7 colours Format-List's labels even into a pipe (Windows PowerShell 5.1 never does);
// the comparison with printsim's listings is about the text.
inline std::string without_sgr(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\x1B' && i + 1 < s.size() && s[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < s.size() && ((s[end] >= '0' && s[end] <= '9') || s[end] == ';')) ++end;
            if (end < s.size() && s[end] == 'm') {
                i = end;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Runs `body` with printsim answering as PowerShell itself, for a comparison.
template <typename Body>
auto run_with_printsims_own_powershell(Body&& body)
{
    const std::optional<std::string> saved = platform::get_env("PRINTSIM_POWERSHELL");
    platform::set_env("PRINTSIM_POWERSHELL", std::nullopt);
    struct Restore {
        std::optional<std::string> value;
        ~Restore() { platform::set_env("PRINTSIM_POWERSHELL", value); }
    } restore{saved};
    return body();
}

}  // namespace real_powershell
