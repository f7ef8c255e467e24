#pragma once
// What `--help` prints: the commands, their options and the exit codes.

#include <string>

namespace deploy {

inline constexpr const char* DEPLOY_PROGRAM_NAME = "Zorvane_Printer_Deploy.exe";

std::string help_text();

}  // namespace deploy
