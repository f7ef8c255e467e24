#pragma once
// Handing a run over to another program: the launcher that puts the real PowerShell in
// printsim's place.

#include <string>
#include <vector>

namespace printsim {

// Sets (or, with an empty value, keeps but empties) a variable of this process's environment,
// which the started program inherits.
void set_environment_variable(const std::string& name, const std::string& value);

// The separator of PSModulePath and PATH on this system.
char path_list_separator();

// Runs `program` with `args` (its own name not included), the standard streams shared, and gives
// its exit code. On POSIX this process becomes the program (exec), so the installer's runner ends
// the real PowerShell when it ends the tool.
int run_program_in_place(const std::string& program, const std::vector<std::string>& args);

}  // namespace printsim
