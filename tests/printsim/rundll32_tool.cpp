// rundll32.exe printui.dll,PrintUIEntry: driver installation from an INF (/ia), printer attributes
// (/Xs), the printing-preferences dialog (/e), the printer's properties dialog (/p) and the default
// printer (/y), in exactly the argument vectors the installer uses: /q (no message box) right after
// the entry point for all but the dialogs.
//
// As on Windows, the exit code says nothing: PrintUIEntry returns nothing to rundll32, so a failed
// action exits 0, writes nothing and changes nothing (with /q; without it Windows would show a
// message box). Whoever calls it must read the effect back.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "command_run.h"
#include "inf_models.h"
#include "object_names.h"
#include "text/path_text.h"
#include "tool_context.h"
#include "tools.h"

namespace printsim {

namespace {

Outcome printui_error(unsigned code, const std::string& text)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", code);
    return {1, {}, "Operation could not be completed (error " + std::string(hex) + "). " + text + "\r\n"};
}

Printer* visible_printer(State& state, const std::string& name)
{
    for (Printer& p : state.printers) {
        if (same_name(p.name, name) && p.hidden_for_tests == 0) return &p;
    }
    return nullptr;
}

std::optional<std::string> environment_of(const std::string& architecture)
{
    if (architecture == "x64") return "Windows x64";
    if (architecture == "ARM64") return "Windows ARM64";
    if (architecture == "x86") return "Windows NT x86";
    return std::nullopt;
}

// PrintUI installs straight from the INF: it needs no earlier staging and stages the package itself.
Outcome install_driver(State& state, const std::string& model, const std::string& architecture,
                       const std::string& inf_text)
{
    const std::optional<std::string> environment = environment_of(architecture);
    if (!environment) return printui_error(87, "The parameter is incorrect.");
    const std::filesystem::path inf = text::utf8_path(inf_text);
    std::error_code error;
    if (!std::filesystem::is_regular_file(inf, error)) {
        return printui_error(2, "The system cannot find the file specified.");
    }
    const std::vector<std::string> models = inf_model_names(inf);
    const auto declared =
        std::find_if(models.begin(), models.end(), [&](const std::string& m) { return same_name(m, model); });
    if (declared == models.end()) return printui_error(1797, "The printer driver is unknown.");

    if (std::none_of(state.packages.begin(), state.packages.end(),
                     [&](const StagedPackage& p) { return same_name(p.inf_path, inf_text); })) {
        state.packages.push_back({inf_text, "oem" + std::to_string(state.packages.size() + 1) + ".inf", models});
    }
    for (Driver& d : state.drivers) {
        if (!same_name(d.name, model)) continue;
        d = {d.name, inf_text, true, *environment};
        return {};
    }
    state.drivers.push_back({*declared, inf_text, true, *environment});
    return {};
}

Outcome missing_printer() { return printui_error(1801, "The printer name is invalid."); }

Outcome set_raw_only(State& state, const std::string& printer)
{
    Printer* p = visible_printer(state, printer);
    if (p == nullptr) return missing_printer();
    p->raw_only = true;
    return {};
}

// Both dialogs only show what is there; closing them changes nothing the installer reads.
Outcome open_dialog(State& state, const std::string& printer)
{
    if (visible_printer(state, printer) == nullptr) return missing_printer();
    return {};
}

// Windows keeps one default printer: the mark moves.
Outcome set_default(State& state, const std::string& printer)
{
    Printer* chosen = visible_printer(state, printer);
    if (chosen == nullptr) return missing_printer();
    for (Printer& p : state.printers) p.is_default = false;
    chosen->is_default = true;
    return {};
}

// The commands that take nothing but the printer: "/n" and its name after the action's flag.
struct PrinterAction {
    std::string_view flag;
    std::string_view name;
    bool quiet;
    Outcome (*effect)(State&, const std::string&);
};
constexpr PrinterAction PRINTER_ACTIONS[] = {
    {"/e", "printui-e", false, open_dialog},
    {"/p", "printui-p", false, open_dialog},
    {"/y", "printui-y", true, set_default},
};

}  // namespace

int run_rundll32_tool(const std::vector<std::string>& args)
{
    const StateFolder folder = state_folder_from_environment();
    const auto is = [&](std::size_t i, std::string_view expected) { return args[i] == expected; };
    CommandCall call;
    if (args.size() >= 3 && is(1, "printui.dll,PrintUIEntry")) {
        const bool quiet = is(2, "/q");
        const std::size_t a = quiet ? 3 : 2;  // the action's flag
        if (quiet && args.size() == 12 && is(3, "/ia") && is(4, "/m") && is(6, "/h") && is(8, "/v") &&
            is(9, "Type 3 - User Mode") && is(10, "/f")) {
            call.name = "printui-ia";
            call.effect = [model = args[5], arch = args[7], inf = args[11]](State& s, const Fault*) {
                return install_driver(s, model, arch, inf);
            };
        } else if (quiet && args.size() == 8 && is(3, "/Xs") && is(4, "/n") && is(6, "attributes") &&
                   is(7, "+RawOnly")) {
            call.name = "printui-xs";
            call.effect = [printer = args[5]](State& s, const Fault*) { return set_raw_only(s, printer); };
        } else if (args.size() == a + 3 && is(a + 1, "/n")) {
            for (const PrinterAction& action : PRINTER_ACTIONS) {
                if (!is(a, action.flag) || action.quiet != quiet) continue;
                call.name = action.name;
                call.effect = [effect = action.effect, printer = args[a + 2]](State& s, const Fault*) {
                    return effect(s, printer);
                };
            }
        }
    }
    if (call.name.empty()) {
        return refuse_command_line(folder, "rundll32", args,
                                   "rundll32.exe accepts only the installer's printui.dll,PrintUIEntry commands "
                                   "(/q /ia /m M /h A /v \"Type 3 - User Mode\" /f INF; /q /Xs /n P attributes "
                                   "+RawOnly; /e /n P; /p /n P; /q /y /n P)");
    }
    record_command(folder, "rundll32", call.name, args);
    // A failed action (its own or a fault's) changed nothing; what it would have said is lost.
    perform_command(folder, call);
    return 0;
}

}  // namespace printsim
