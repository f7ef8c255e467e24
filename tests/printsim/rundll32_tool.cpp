// rundll32.exe printui.dll,PrintUIEntry: driver installation from an INF (/ia), printer attributes
// (/Xs), the properties dialog (/e), the test page (/k) and the default printer (/y), in exactly
// the argument vectors the installer uses.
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

Outcome open_properties(State& state, const std::string& printer)
{
    if (visible_printer(state, printer) == nullptr) return missing_printer();
    return {};
}

Outcome print_test_page(State& state, const std::string& printer)
{
    Printer* p = visible_printer(state, printer);
    if (p == nullptr) return missing_printer();
    ++p->test_pages;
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
    Outcome (*effect)(State&, const std::string&);
};
constexpr PrinterAction PRINTER_ACTIONS[] = {
    {"/e", "printui-e", open_properties},
    {"/k", "printui-k", print_test_page},
    {"/y", "printui-y", set_default},
};

}  // namespace

int run_rundll32_tool(const std::vector<std::string>& args)
{
    const StateFolder folder = state_folder_from_environment();
    const auto is = [&](std::size_t i, std::string_view expected) { return args[i] == expected; };
    CommandCall call;
    if (args.size() >= 2 && is(1, "printui.dll,PrintUIEntry")) {
        if (args.size() == 11 && is(2, "/ia") && is(3, "/m") && is(5, "/h") && is(7, "/v") &&
            is(8, "Type 3 - User Mode") && is(9, "/f")) {
            call.name = "printui-ia";
            call.effect = [model = args[4], arch = args[6], inf = args[10]](State& s, const Fault*) {
                return install_driver(s, model, arch, inf);
            };
        } else if (args.size() == 7 && is(2, "/Xs") && is(3, "/n") && is(5, "attributes") && is(6, "+RawOnly")) {
            call.name = "printui-xs";
            call.effect = [printer = args[4]](State& s, const Fault*) { return set_raw_only(s, printer); };
        } else if (args.size() == 5 && is(3, "/n")) {
            for (const PrinterAction& action : PRINTER_ACTIONS) {
                if (!is(2, action.flag)) continue;
                call.name = action.name;
                call.effect = [effect = action.effect, printer = args[4]](State& s, const Fault*) {
                    return effect(s, printer);
                };
            }
        }
    }
    if (call.name.empty()) {
        return refuse_command_line(folder, "rundll32", args,
                                   "rundll32.exe accepts only the installer's printui.dll,PrintUIEntry commands "
                                   "(/ia /m M /h A /v \"Type 3 - User Mode\" /f INF; /Xs /n P attributes +RawOnly; "
                                   "/e /n P; /k /n P; /y /n P)");
    }
    record_command(folder, "rundll32", call.name, args);
    return run_command(folder, call);
}

}  // namespace printsim
