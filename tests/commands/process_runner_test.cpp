#include <gtest/gtest.h>

#include <thread>

#include "commands/process_runner.h"
#include "fixtures/captured_log.h"
#include "fixtures/environment_override.h"
#include "platform/platform.h"
#include "text/ascii_case.h"
#include "text/path_text.h"

namespace {

namespace fs = std::filesystem;
using commands::RunOptions;
using testing_support::CapturedLog;

// The stand-in child program is built beside the test program.
std::string child_tool()
{
    return text::path_utf8(platform::executable_dir() / (platform::is_windows() ? "child_tool.exe" : "child_tool"));
}

std::vector<std::string> child(std::initializer_list<std::string> steps)
{
    std::vector<std::string> args{child_tool()};
    args.insert(args.end(), steps);
    return args;
}

// Windows PowerShell looks in the user's own module folder first, and a profiler named in the
// user's environment is loaded into it; on Windows a child only ever sees the system's modules and
// none of the user's other variables. Off Windows (tests only) the environment passes unchanged.
TEST(ProcessRunner, ChildrenGetTheSystemModulePathAndNoneOfTheUsersVariables)
{
    const std::string user_modules = "C:\\Users\\tech\\Documents\\WindowsPowerShell\\Modules";
    const testing_support::EnvironmentOverride module_path("PSModulePath", user_modules);
    const testing_support::EnvironmentOverride profiling("COR_ENABLE_PROFILING", "1");
    const testing_support::EnvironmentOverride profiler("COR_PROFILER_PATH", "C:\\Users\\tech\\p.dll");
    const testing_support::EnvironmentOverride other("QEL_CHILD_PROBE", "kept as it is");

    const commands::CommandResult result = commands::run_process(
        child({"env", "PSModulePath", "env", "COR_ENABLE_PROFILING", "env", "COR_PROFILER_PATH", "env", "QEL_CHILD_PROBE"}));

    const std::size_t line_end = result.stdout_text.find('\n');
    ASSERT_NE(line_end, std::string::npos) << result.stdout_text;
    const std::string seen = result.stdout_text.substr(0, line_end);
    const std::string rest = result.stdout_text.substr(line_end + 1);
    if (platform::is_windows()) {
        const std::string system_root = platform::get_env("SystemRoot").value_or("C:\\Windows");
        EXPECT_EQ(text::ascii_lower(seen), text::ascii_lower(system_root + "\\System32\\WindowsPowerShell\\v1.0\\Modules"));
        EXPECT_EQ(rest, "(unset)\n(unset)\n(unset)\n");
    } else {
        EXPECT_EQ(seen, user_modules);
        EXPECT_EQ(rest, "1\nC:\\Users\\tech\\p.dll\nkept as it is\n");
    }
}

TEST(ProcessRunner, SilentSuccessLogsOnlyTheCommand)
{
    const CapturedLog log;
    const auto args = child({"exit", "0"});
    const commands::CommandResult result = commands::run_process(args);
    EXPECT_EQ(result.returncode, 0);
    EXPECT_EQ(result.args, args);
    EXPECT_EQ(result.stdout_text, "");
    EXPECT_EQ(result.stderr_text, "");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"DEBUG: Running process: " + child_tool() + " exit 0"});
}

TEST(ProcessRunner, CapturesBothStreamsWithLineEndsNormalised)
{
    const CapturedLog log;
    const auto result = commands::run_process(child({"out", "  a\r\nb\rc\n", "err", "e1\r\n", "exit", "1"}),
                                              {.check = false});
    EXPECT_EQ(result.returncode, 1);
    EXPECT_EQ(result.stdout_text, "  a\nb\nc\n");
    EXPECT_EQ(result.stderr_text, "e1\n");
    // The command line itself spans lines here, so look at the last four.
    const auto lines = log.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"DEBUG: stdout: a", "b", "c", "DEBUG: stderr: e1"}));
}

TEST(ProcessRunner, RefusedExitCodeRaisesInstallErrorWithTheDetail)
{
    struct Case {
        std::vector<std::string> steps;
        std::string detail;
    };
    const Case cases[] = {
        {{"out", "output text", "err", "  error text \n", "exit", "5"}, "error text"},
        {{"out", " output text\n", "exit", "5"}, "output text"},
        // Blank error text still wins over the output, and trims to nothing.
        {{"out", "output text", "err", " \n \n", "exit", "5"}, ""},
    };
    for (const Case& c : cases) {
        const CapturedLog log;
        std::vector<std::string> args{child_tool()};
        args.insert(args.end(), c.steps.begin(), c.steps.end());
        try {
            commands::run_process(args);
            ADD_FAILURE() << "no error";
        } catch (const commands::InstallError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Command failed with exit code 5: " + commands::command_line_text(args) + "\n" + c.detail);
        }
    }
}

TEST(ProcessRunner, AcceptsListedExitCodesAndLogsBlankOutputAsEmpty)
{
    const CapturedLog log;
    const auto result = commands::run_process(child({"out", " \n ", "exit", "3"}), {.ok_returncodes = {0, 3}});
    EXPECT_EQ(result.returncode, 3);
    EXPECT_EQ(log.lines().back(), "DEBUG: stdout: ");
}

TEST(ProcessRunner, ArgumentsWithBlanksArriveWholeButAreLoggedUnquoted)
{
    const CapturedLog log;
    const auto args = child({"echo-args", "two words", "", "quote\"d", "back\\slash\\"});
    const auto result = commands::run_process(args);
    EXPECT_EQ(result.stdout_text, "two words\n\nquote\"d\nback\\slash\\\n");
    EXPECT_EQ(log.lines()[0],
              "DEBUG: Running process: " + child_tool() + " echo-args two words  quote\"d back\\slash\\");
}

TEST(ProcessRunner, LargeOutputOnBothPipesDoesNotDeadlock)
{
    const CapturedLog log;
    constexpr int MIB = 1 << 20;
    const auto result = commands::run_process(
        child({"flood-err", std::to_string(MIB), "flood-out", std::to_string(MIB), "flood-err", "10"}));
    EXPECT_EQ(result.stdout_text.size(), static_cast<std::size_t>(MIB));
    EXPECT_EQ(result.stderr_text.size(), static_cast<std::size_t>(MIB) + 10);
}

TEST(ProcessRunner, TimeOutEndsTheWholeTreeAndLogsNoOutput)
{
    const testing_support::ScratchFolder scratch;
    const fs::path marker = scratch.path() / "grandchild_survived";
    const CapturedLog log;
    const auto started = std::chrono::steady_clock::now();
    try {
        commands::run_process(child({"out", "partial", "grandchild", "4", "sleep", "2500", "touch",
                                     text::path_utf8(marker), "sleep", "30000"}),
                              {.timeout = 1});
        ADD_FAILURE() << "no time-out";
    } catch (const commands::CommandTimeoutError& e) {
        EXPECT_NE(std::string(e.what()).find("1 seconds"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(child_tool()), std::string::npos) << e.what();
    }
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // Liveness, not speed: the call must not wait for the sleeping descendants.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    EXPECT_EQ(log.lines().size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_FALSE(fs::exists(marker)) << "a descendant outlived the time-out";
}

TEST(ProcessRunner, DescendantHoldingThePipeDoesNotHoldTheCall)
{
    const CapturedLog log;
    const auto started = std::chrono::steady_clock::now();
    const auto result = commands::run_process(child({"out", "done", "grandchild", "2", "sleep", "30000"}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(result.stdout_text, "done");
}

TEST(ProcessRunner, ProgramThatCannotStartFailsAfterTheCommandLine)
{
    const CapturedLog log;
    const std::string missing = text::path_utf8(platform::executable_dir() / "no_such_program.exe");
    try {
        commands::run_process({missing, "x"});
        ADD_FAILURE() << "no error";
    } catch (const commands::InstallError&) {
        ADD_FAILURE() << "a start failure is not an exit-code refusal";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_program.exe"), std::string::npos) << e.what();
    }
    EXPECT_EQ(log.lines(), std::vector<std::string>{"DEBUG: Running process: " + missing + " x"});
}

}  // namespace
