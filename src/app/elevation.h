#pragma once
// The elevated relaunch (the administrator test itself is runtime::is_admin).

#include <string>
#include <vector>

namespace app {

// The parameter text for the elevated start: every element of the program's argument vector, its
// first included, quoted by the standard Windows rules and joined with blanks.
std::string elevation_parameters(const std::vector<std::string>& argv);

// Asks the shell to start this executable again elevated with `argv`, then ends the process with
// status 0 whatever the answer.
[[noreturn]] void run_as_admin(const std::vector<std::string>& argv);

}  // namespace app
