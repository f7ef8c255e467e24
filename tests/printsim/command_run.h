#pragma once
// One call of a simulated command: the fault switches consulted, a hang slept outside the lock,
// then the command's change made on the state under the lock and its output written.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printsim/printsim_state.h"

namespace printsim {

// A cmdlet's refusal as the real cmdlet raises it; the stub module raises it in the real
// PowerShell, printsim's own PowerShell writes it as an error record.
struct Refusal {
    std::string cmdlet;
    std::string message;
    std::string reason;  // the error category
    unsigned win32_error = 0;
};

struct Outcome {
    int exit_code = 0;
    std::string out;
    std::string err;
    std::optional<Refusal> refusal{};
};

struct CommandCall {
    std::string name;  // the fault switches' name of the command
    std::vector<int> success_codes{0};
    // The command itself. `special` is the deciding fault when its action is one the command
    // carries out itself ("stuck", "vanish"), otherwise null.
    std::function<Outcome(State&, const Fault* special)> effect;
    // How an "exit" fault's text appears on standard error (PowerShell wraps it in an error record).
    std::function<std::string(const std::string&)> error_text = [](const std::string& text) { return text; };
    // What is written on standard error for the error text, and whether a progress fault applies
    // (PowerShell serialises both).
    std::function<std::string(std::string_view, bool progress)> error_stream = [](std::string_view err, bool) {
        return std::string(err);
    };
};

struct CallResult {
    Outcome outcome;
    bool progress = false;  // a progress fault applied
    bool from_exit_fault = false;  // an "exit" fault decided the outcome
};

// Runs the call and gives what it came to, writing nothing.
CallResult perform_command(const StateFolder& folder, const CommandCall& call);

// Runs the call, writes its output and gives its exit code.
int run_command(const StateFolder& folder, const CommandCall& call);

}  // namespace printsim
