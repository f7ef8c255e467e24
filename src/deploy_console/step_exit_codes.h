#pragma once
// Which exit code a failed installation ends with: the step it was in when it failed, known from
// the last status text the installation sequence reported before the failure.

#include <string_view>

#include "deploy_console/exit_codes.h"

namespace deploy {

// The code for a failure after `last_status` (empty when no step had begun); a status this table
// does not know gives ExitCode::installation_failed.
ExitCode failed_step_exit_code(std::string_view last_status);

}  // namespace deploy
