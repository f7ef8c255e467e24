#pragma once
// What every simulated tool does first: find its state folder and write the command to the journal.

#include <optional>
#include <string>
#include <vector>

#include "printsim/printsim_state.h"

namespace printsim {

// The folder named by PRINTSIM_DIR, else by printsim_dir.txt beside the program; throws with a
// clear message when neither names one or it names no folder.
StateFolder state_folder_from_environment();

void record_command(const StateFolder& folder, const std::string& tool, const std::string& command,
                    const std::vector<std::string>& argv, const std::optional<std::string>& script = std::nullopt);

// For a command line that none of the tool's forms matches: journaled with no command name, then
// refused with exit 1 and `reason` on standard error.
int refuse_command_line(const StateFolder& folder, const std::string& tool, const std::vector<std::string>& argv,
                        const std::string& reason);

}  // namespace printsim
