// powershell.exe: the encoded scripts of the installer and nothing else.
#include <optional>

#include "command_run.h"
#include "encoded_command.h"
#include "listings.h"
#include "powershell_errors.h"
#include "print_cmdlets.h"
#include "process_text.h"
#include "real_powershell.h"
#include "script_recognition.h"
#include "tool_context.h"
#include "tools.h"

namespace printsim {

namespace {

const std::vector<std::string> EXPECTED_OPTIONS{"-NoProfile", "-ExecutionPolicy", "Bypass", "-EncodedCommand"};

// The cmdlet an "exit" fault's text is reported by.
std::string failing_cmdlet(const RecognisedScript& s)
{
    switch (s.kind) {
    case ScriptKind::PRINTER_DETAILS: return "Get-Printer";
    case ScriptKind::LIST_SPOOLER: return "Get-Service";
    case ScriptKind::LIST_PRINTERS: return "Get-Printer";
    case ScriptKind::LIST_DRIVERS: return "Get-PrinterDriver";
    case ScriptKind::LIST_PORTS: return "Get-PrinterPort";
    case ScriptKind::PRINTER_RAW_ONLY:
    case ScriptKind::PRINTER_DEFAULT:
    case ScriptKind::PRINTER_WORK_OFFLINE: return "Get-CimInstance";
    case ScriptKind::SET_PRINTER_ONLINE: return "Set-CimInstance";
    case ScriptKind::PRINT_TEST_PAGE: return "Invoke-CimMethod";
    case ScriptKind::PRINT_READINESS: return "Get-ItemProperty";
    default: return s.command;
    }
}

CommandCall call_for(const RecognisedScript& s, const std::string& script)
{
    CommandCall call;
    call.name = s.command;
    call.error_stream = powershell_error_stream;
    const std::vector<std::string>& v = s.values;
    call.effect = [kind = s.kind, v, script](State& state, const Fault* special) -> Outcome {
        switch (kind) {
        case ScriptKind::PORT_EXISTS: return port_exists(state, v[0]);
        case ScriptKind::DRIVER_EXISTS: return driver_exists(state, v[0]);
        case ScriptKind::PRINTER_EXISTS: return printer_exists(state, v[0]);
        case ScriptKind::PRINTER_DETAILS: return printer_details(state, v[0]);
        case ScriptKind::ADD_LPR_PORT: return add_lpr_port(state, script, v[0], v[1], v[2]);
        case ScriptKind::ADD_TCP_PORT: return add_tcp_port(state, script, v[0], v[1], v[2]);
        case ScriptKind::ADD_DRIVER: return add_printer_driver(state, script, v[0]);
        case ScriptKind::ADD_PRINTER: return add_printer(state, script, v[0], v[1], v[2]);
        case ScriptKind::RESTART_SPOOLER: return restart_spooler(state, special);
        case ScriptKind::LIST_SPOOLER: return list_spooler(state);
        case ScriptKind::LIST_PRINTERS: return list_printers(state);
        case ScriptKind::LIST_DRIVERS: return list_drivers(state);
        case ScriptKind::LIST_PORTS: return list_ports(state);
        case ScriptKind::PRINTER_RAW_ONLY: return printer_has(state, v[0], &Printer::raw_only);
        case ScriptKind::PRINTER_DEFAULT: return printer_has(state, v[0], &Printer::is_default);
        case ScriptKind::PRINT_TEST_PAGE: return print_test_page(state, v[0]);
        case ScriptKind::PORT_SETTINGS: return port_settings(state, v[0]);
        case ScriptKind::PRINT_READINESS: return print_readiness(state, special);
        case ScriptKind::PRINTER_WORK_OFFLINE: return printer_has(state, v[0], &Printer::work_offline);
        case ScriptKind::SET_PRINTER_ONLINE: return set_printer_online(state, v[0]);
        case ScriptKind::PRINTER_USERS: return printer_users(state, v[0], v[1]);
        case ScriptKind::REMOVE_PRINTER: return remove_printer(state, v[0], false);
        case ScriptKind::REMOVE_PRINTER_CANCELLING_JOBS: return remove_printer(state, v[0], true);
        case ScriptKind::REMOVE_PORT: return remove_port(state, script, v[0]);
        case ScriptKind::REMOVE_DRIVER: return remove_driver(state, script, v[0]);
        case ScriptKind::CHANGE_PRINTER: return change_printer(state, script, v[0], v[1], v[2]);
        }
        return {1, {}, "printsim: unhandled script kind\n"};
    };
    if (s.kind == ScriptKind::PRINT_TEST_PAGE) call.name = "PrintTestPage";
    if (s.kind == ScriptKind::RESTART_SPOOLER) {
        call.error_text = [](const std::string& text) { return powershell_error_text(spooler_restart_failure(text)); };
    } else {
        call.error_text = [cmdlet = failing_cmdlet(s), script](const std::string& text) {
            return powershell_error_text(cmdlet_failure(script, cmdlet, text, "NotSpecified", 0));
        };
    }
    return call;
}

}  // namespace

int run_powershell_tool(const std::vector<std::string>& args)
{
    if (const std::optional<std::string> real = environment_variable("PRINTSIM_POWERSHELL"); real && !real->empty()) {
        return run_real_powershell(args, *real);
    }
    const StateFolder folder = state_folder_from_environment();
    const bool options_match = args.size() == EXPECTED_OPTIONS.size() + 2 &&
                               std::equal(EXPECTED_OPTIONS.begin(), EXPECTED_OPTIONS.end(), args.begin() + 1);
    if (!options_match) {
        return refuse_command_line(folder, "powershell", args,
                                   "powershell.exe accepts only: -NoProfile -ExecutionPolicy Bypass -EncodedCommand "
                                   "<Base64 of the UTF-16LE script>");
    }
    const std::optional<std::string> script = decode_encoded_command(args.back());
    if (!script) {
        return refuse_command_line(folder, "powershell", args, "the encoded command is not Base64 of UTF-16LE text");
    }

    const std::optional<RecognisedScript> recognised = recognise_script(*script);
    record_command(folder, "powershell", recognised ? recognised->command : std::string(), args, script);
    if (!recognised) {
        write_stderr(powershell_error_stream("printsim: unrecognised script\n" + *script + "\n", false));
        return 1;
    }
    return run_command(folder, call_for(*recognised, *script));
}

}  // namespace printsim
