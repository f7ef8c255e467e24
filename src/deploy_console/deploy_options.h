#pragma once
// The console program's command line: a command word, then long options. Parsed by hand: a few
// commands of long options, whose refusals must be this program's own texts and exit code.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace deploy {

// What `install` does when a printer of that name exists: refuse (the window's behaviour), or keep
// it when it already is what the command asks for.
enum class IfExists { fail, keep };

struct InstallCommand {
    std::string name;
    std::string host;
    std::string protocol = "LPR";
    std::string queue = "lp1";  // the window's default; only LPR uses it
    std::string model;
    bool set_default = false;
    bool test_page = false;
    bool require_answer = false;
    IfExists if_exists = IfExists::fail;
};

// `check`: whether the printer is there as a deployment installed it; a detection rule's question.
struct CheckCommand {
    std::string name;
    std::optional<std::string> host;
    std::optional<std::string> model;
};

struct ModelsCommand {};

struct ExportSupportCommand {
    std::string out;
};
struct HelpCommand {};
struct VersionCommand {};

using Command =
    std::variant<InstallCommand, CheckCommand, ModelsCommand, ExportSupportCommand, HelpCommand,
                 VersionCommand>;

struct UsageError {
    std::string message;
};

// `arguments` without the program's own name. `--opt value` and `--opt=value` are both taken; an
// option given twice, an unknown one, a missing value or a missing required option is refused.
std::variant<Command, UsageError> parse_command_line(const std::vector<std::string>& arguments);

}  // namespace deploy
