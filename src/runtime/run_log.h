#pragma once
// The process-wide run log: one file, every line written whole under one lock and flushed at once,
// in the system's ANSI code page with backslash escapes for what the code page cannot hold.

#include <chrono>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace runtime {

enum class LogLevel { debug, info, warning, error };

// "2026-04-09 10:15:30,123 INFO: message" with every line break of the message turned into `line_end`.
std::string format_log_record(LogLevel level, std::string_view message,
                              std::chrono::system_clock::time_point when, std::string_view line_end);

// The message in the ANSI code page; a character it cannot hold becomes \xNN, \uNNNN or \UNNNNNNNN.
std::string encode_for_log(std::string_view utf8);

// The error's message, then the message of each error it was raised from, one per line.
std::string describe_error(const std::exception& error);

// Replaces any earlier configuration: the file at `path` is opened for appending and becomes the
// only destination. Throws when the file cannot be opened.
void open_run_log(const std::filesystem::path& path);

// Like open_run_log, but always with a new file, never one found there: "{stem}.log" in `folder`,
// or, when anything is at that name, "{stem}_2.log", "{stem}_3.log" and so on. Returns its path.
std::filesystem::path open_new_run_log(const std::filesystem::path& folder, std::string_view stem);

// Flushes and closes the log; later lines are dropped.
void close_run_log();

// Writing never throws: a line that cannot be written is lost and the caller goes on.
void log_write(LogLevel level, std::string_view message);
inline void log_debug(std::string_view message) { log_write(LogLevel::debug, message); }
inline void log_info(std::string_view message) { log_write(LogLevel::info, message); }
inline void log_warning(std::string_view message) { log_write(LogLevel::warning, message); }

// An ERROR line followed by the error's description on the next lines.
void log_error(std::string_view message, const std::exception& error);

}  // namespace runtime
