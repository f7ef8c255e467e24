#include "real_powershell.h"

#include <optional>

#include "encoded_command.h"
#include "process_text.h"
#include "program_start.h"
#include "tool_context.h"

namespace printsim {

int run_real_powershell(const std::vector<std::string>& args, const std::string& program)
{
    const StateFolder folder = state_folder_from_environment();
    std::optional<std::string> script;
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "-EncodedCommand") script = decode_encoded_command(args[i + 1]);
    }
    // Named by the first stub command that acts; a script that calls none stays unnamed.
    const std::int64_t seq = folder.append_journal({.tool = "powershell", .command = {}, .argv = args, .script = script});
    set_environment_variable("PRINTSIM_RUN", std::to_string(seq));

    if (const std::optional<std::string> stubs = environment_variable("PRINTSIM_STUB_MODULES"); stubs && !stubs->empty()) {
        const std::optional<std::string> given = environment_variable("PSModulePath");
        set_environment_variable("PSModulePath",
                                 given && !given->empty() ? *stubs + path_list_separator() + *given : *stubs);
    }
    // PowerShell 7 would otherwise send usage data over the network, which no test may do.
    set_environment_variable("POWERSHELL_TELEMETRY_OPTOUT", "1");
    set_environment_variable("POWERSHELL_UPDATECHECK", "Off");

    std::vector<std::string> arguments(args.begin() + 1, args.end());
    // A stub that shadows a cmdlet PowerShell 7 has built in (Get-ItemProperty) wins only once its
    // module is loaded, and module autoloading never looks further than the built-in one: such a
    // script gets the stub module imported in front of it, on its own first line's start.
    if (script && script->find("Get-ItemProperty") != std::string::npos) {
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
            if (arguments[i] == "-EncodedCommand") {
                arguments[i + 1] = encode_encoded_command("Import-Module PrintSimStubs; " + *script);
            }
        }
    }
    return run_program_in_place(program, arguments);
}

}  // namespace printsim
