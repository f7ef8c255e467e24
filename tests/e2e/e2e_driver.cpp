// e2e_driver: one operator action or check on the installer's running window per call, for the
// end-to-end scripts. It runs in the same Wine prefix as the installer and reaches its window
// through window messages. The exit status is the verdict: 0 done, 1 not done (one line on
// standard error says why), 2 a usage error.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "console_text.h"
#include "driver_commands.h"
#include "installer_window.h"
#include "platform/win32/wide_text.h"

namespace e2e {

namespace {

std::string usage()
{
    std::string out = "usage: e2e_driver [--timeout SECONDS] COMMAND [ARGUMENTS]\n";
    for (const auto& [name, command] : commands()) {
        std::string left = "  " + name + " " + command.arguments;
        left.resize(std::max<std::size_t>(left.size() + 1, 40), ' ');
        out += left + command.meaning + "\n";
    }
    out += "CONTROL: " + control_names() + ", or a control id.\n";
    out += "Waits and expectations give up after the timeout (default " + std::to_string(DEFAULT_TIMEOUT.count()) +
           " s).\nExit status: 0 done, 1 not done (the reason on standard error), 2 usage error.\n";
    return out;
}

int run(std::vector<std::string> args)
{
    std::chrono::milliseconds timeout = DEFAULT_TIMEOUT;
    if (args.size() >= 2 && args[0] == "--timeout") {
        std::size_t used = 0;
        double seconds = -1;
        try {
            seconds = std::stod(args[1], &used);
        } catch (const std::exception&) {
        }
        if (used != args[1].size() || seconds < 0) throw UsageError("--timeout needs a number of seconds");
        timeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) throw UsageError("no command");
    const auto found = commands().find(args[0]);
    if (found == commands().end()) throw UsageError("unknown command '" + args[0] + "'");
    const Command& command = found->second;
    const Call call{timeout, {args.begin() + 1, args.end()}};
    if (call.args.size() < command.min_args || call.args.size() > command.max_args) {
        throw UsageError(args[0] + " takes " + command.arguments);
    }
    command.run(call);
    return 0;
}

}  // namespace

}  // namespace e2e

int wmain(int argc, wchar_t** argv)
{
    // Rectangles and points in the screen's own pixels at any scaling, as the installer (itself per-
    // monitor aware) and X see them; a DPI-unaware driver would be handed them scaled down.
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(platform::win32::from_wide(argv[i]));
    try {
        return e2e::run(args);
    } catch (const e2e::UsageError& e) {
        e2e::write_stderr("e2e_driver: " + std::string(e.what()) + "\n" + e2e::usage());
        return 2;
    } catch (const std::exception& e) {
        e2e::write_stderr("e2e_driver: " + e2e::one_line(e.what()) + "\n");
        return 1;
    }
}
