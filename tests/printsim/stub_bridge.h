#pragma once
// `printsim stub ...`: how the stub PowerShell module (powershell_stubs/) acts on the simulated
// print system when the real PowerShell runs the installer's scripts. The stubs do PowerShell's
// part (parameters, wildcard patterns, errors, formatting); this does the print system's part
// through the same effects, fault switches and journal as printsim's own PowerShell, so that there
// stays one model of the print system.
//
// Values arrive as "v" and the Base64 of their UTF-8 bytes, so that no native-command quoting of any
// PowerShell version can change or drop them. Answers are JSON lines in ASCII (other characters as \u
// escapes, which ConvertFrom-Json undoes), so that no console code page can change them:
//   {"kind":"object", <properties>}          an object the cmdlet outputs
//   {"kind":"refusal","cmdlet":..,"message":..,"reason":..,"error_id":..}   raise it, terminating
//   {"kind":"exit","code":N,"out":..,"err":..}   an "exit" fault: write the texts and exit with N
//   {"kind":"progress"}                      a "progress" fault: write a progress record first
// The run being served is the journal entry named by PRINTSIM_RUN (set by the launcher); the
// first command that acts names it.

#include <string>
#include <vector>

namespace printsim {

// `args`: "printsim", "stub", then the command and its values.
int run_stub_bridge(const std::vector<std::string>& args);

}  // namespace printsim
