#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "commands/install_error.h"
#include "fixtures/captured_log.h"
#include "platform/platform.h"
#include "runtime/run_log.h"

namespace {

using testing_support::CapturedLog;

TEST(RunLog, RecordLayoutWithMillisecondsAndContinuationLines)
{
    const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1775729730123));
    const std::tm t = platform::local_time(when);
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d,123", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);

    EXPECT_EQ(runtime::format_log_record(runtime::LogLevel::info, "Installer started", when, "\r\n"),
              std::string(stamp) + " INFO: Installer started\r\n");
    EXPECT_EQ(runtime::format_log_record(runtime::LogLevel::debug, "first\nsecond\r\nthird", when, "\r\n"),
              std::string(stamp) + " DEBUG: first\r\nsecond\r\nthird\r\n");
    EXPECT_EQ(runtime::format_log_record(runtime::LogLevel::warning, "w", when, "\n"), std::string(stamp) + " WARNING: w\n");
}

TEST(RunLog, CharactersOutsideTheCodePageBecomeEscapes)
{
    // Broken UTF-8 can only come from a program's output; it is kept visible, never dropped.
    EXPECT_EQ(runtime::encode_for_log("ok \xFF"), "ok \\xff");
    if (platform::is_windows()) {
        // Wine and western Windows use code page 1252.
        EXPECT_EQ(runtime::encode_for_log("caf\xC3\xA9"), "caf\xE9");
        EXPECT_EQ(runtime::encode_for_log("\xC4\x80"), "\\u0100");
        EXPECT_EQ(runtime::encode_for_log("\xF0\x9F\x96\xA8"), "\\U0001f5a8");
        EXPECT_EQ(runtime::encode_for_log("\xE4\xB8\xAD"), "\\u4e2d");
    } else {
        EXPECT_EQ(runtime::encode_for_log("caf\xC3\xA9 \xE4\xB8\xAD"), "caf\xC3\xA9 \xE4\xB8\xAD");
    }
}

TEST(RunLog, WritesLinesWithLevelsAndErrorDescriptions)
{
    const CapturedLog log;
    runtime::log_debug("Running process: x");
    runtime::log_info("two\nlines");
    try {
        try {
            throw std::runtime_error("access denied");
        } catch (...) {
            std::throw_with_nested(commands::InstallError("Registry import failed: access denied"));
        }
    } catch (const std::exception& e) {
        runtime::log_error("Installation failed: Registry import failed: access denied", e);
    }
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "DEBUG: Running process: x",
                               "INFO: two",
                               "lines",
                               "ERROR: Installation failed: Registry import failed: access denied",
                               "Error: Registry import failed: access denied",
                               "Caused by: access denied",
                           }));
    const std::string raw = log.raw();
    const std::string expected_end = platform::is_windows() ? "\r\n" : "\n";
    EXPECT_EQ(raw.substr(raw.size() - expected_end.size()), expected_end);
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\r'), platform::is_windows() ? 6 : 0);
}

TEST(RunLog, ReopeningAppendsAndClosedLogDropsLines)
{
    const CapturedLog log;
    runtime::log_info("first run");
    runtime::open_run_log(log.file());
    runtime::log_info("second run");
    runtime::close_run_log();
    runtime::log_info("after close");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"INFO: first run", "INFO: second run"}));
}

TEST(RunLog, LinesOfManyThreadsNeverMix)
{
    const CapturedLog log;
    constexpr int THREADS = 8;
    constexpr int LINES = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t] {
            const std::string body(200, static_cast<char>('a' + t));
            for (int i = 0; i < LINES; ++i) runtime::log_info(std::to_string(t) + ":" + std::to_string(i) + ":" + body);
        });
    }
    for (std::thread& thread : threads) thread.join();

    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(THREADS * LINES));
    std::set<std::string> seen;
    std::vector<int> next(THREADS, 0);
    for (const std::string& line : lines) {
        const int t = line[6] - '0';
        ASSERT_TRUE(t >= 0 && t < THREADS) << line;
        // Each thread's lines appear whole and in the order it wrote them.
        EXPECT_EQ(line, "INFO: " + std::to_string(t) + ":" + std::to_string(next[t]++) + ":" +
                            std::string(200, static_cast<char>('a' + t)));
    }
}

}  // namespace
