#pragma once
// printsim's "real PowerShell" mode: started as powershell.exe while PRINTSIM_POWERSHELL names a
// real PowerShell program, printsim records the call in the journal and hands the command line,
// unchanged, to that program. The print-management and service commands the scripts call are then
// the functions of the stub module (powershell_stubs/), found first on PSModulePath, which act
// through `printsim stub` (stub_bridge.h). The real PowerShell judges the scripts.
//
// PRINTSIM_STUB_MODULES names the folder holding the stub module. It is put first on PSModulePath
// here, after whatever the installer gave its child, so a program that pins its children's module
// path still finds the stubs only where a test put this launcher in place of PowerShell.

#include <string>
#include <vector>

namespace printsim {

int run_real_powershell(const std::vector<std::string>& args, const std::string& program);

}  // namespace printsim
