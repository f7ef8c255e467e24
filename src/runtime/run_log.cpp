#include "runtime/run_log.h"

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/platform.h"
#include "text/path_text.h"
#include "text/utf8.h"

namespace runtime {
namespace {

std::string_view level_name(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return "DEBUG";
    case LogLevel::info: return "INFO";
    case LogLevel::warning: return "WARNING";
    case LogLevel::error: return "ERROR";
    }
    return "INFO";
}

void append_escape(std::string& out, char32_t value)
{
    std::array<char, 16> buffer{};
    if (value < 0x100) std::snprintf(buffer.data(), buffer.size(), "\\x%02x", static_cast<unsigned>(value));
    else if (value < 0x10000) std::snprintf(buffer.data(), buffer.size(), "\\u%04x", static_cast<unsigned>(value));
    else std::snprintf(buffer.data(), buffer.size(), "\\U%08x", static_cast<unsigned>(value));
    out += buffer.data();
}

void append_description(std::string& out, const std::exception& error, std::string_view label)
{
    out += label;
    out += error.what();
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& cause) {
        out += '\n';
        append_description(out, cause, "Caused by: ");
    } catch (...) {
        out += "\nCaused by: unknown error";
    }
}

class RunLog {
public:
    void open(const std::filesystem::path& path, platform::AppendFile::Mode mode)
    {
        // Opened so that a link put in the log's place is refused, never followed.
        auto file = std::make_unique<platform::AppendFile>(path, mode);
        const std::lock_guard lock(mutex_);
        file_ = std::move(file);
    }

    void close()
    {
        const std::lock_guard lock(mutex_);
        file_.reset();
    }

    void write(LogLevel level, std::string_view message) noexcept
    {
        try {
            const auto now = std::chrono::system_clock::now();
            const std::string record =
                encode_for_log(format_log_record(level, message, now, platform::native_line_end()));
            const std::lock_guard lock(mutex_);
            if (file_) file_->write(record);
        } catch (...) {
            // A lost line must not stop the work that wanted to log it.
        }
    }

private:
    std::mutex mutex_;
    std::unique_ptr<platform::AppendFile> file_;
};

RunLog& the_log()
{
    static RunLog log;
    return log;
}

}  // namespace

std::string format_log_record(LogLevel level, std::string_view message,
                              std::chrono::system_clock::time_point when, std::string_view line_end)
{
    const std::tm t = platform::local_time(when);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    std::array<char, 96> stamp{};
    std::snprintf(stamp.data(), stamp.size(), "%04d-%02d-%02d %02d:%02d:%02d,%03d ", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(millis));

    std::string out = stamp.data();
    out += level_name(level);
    out += ": ";
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
            out += line_end;
        } else {
            out += c;
        }
    }
    out += line_end;
    return out;
}

std::string encode_for_log(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const text::Utf8Step step = text::next_utf8(utf8, pos);
        if (!step.code_point) {
            append_escape(out, static_cast<unsigned char>(utf8[pos]));
        } else if (*step.code_point < 0x80) {
            out += static_cast<char>(*step.code_point);
        } else if (const auto encoded = platform::encode_ansi(*step.code_point)) {
            out += *encoded;
        } else {
            append_escape(out, *step.code_point);
        }
        pos += step.length;
    }
    return out;
}

std::string describe_error(const std::exception& error)
{
    std::string out;
    append_description(out, error, "Error: ");
    return out;
}

void open_run_log(const std::filesystem::path& path) { the_log().open(path, platform::AppendFile::Mode::append); }

std::filesystem::path open_new_run_log(const std::filesystem::path& folder, std::string_view stem)
{
    // Bounded, so that a folder someone filled with names cannot keep the start waiting.
    constexpr int MOST_NAMES = 1000;
    for (int n = 1;; ++n) {
        const std::string name = std::string(stem) + (n == 1 ? "" : "_" + std::to_string(n)) + ".log";
        const std::filesystem::path path = folder / text::utf8_path(name);
        try {
            the_log().open(path, platform::AppendFile::Mode::create_new);
            return path;
        } catch (const std::filesystem::filesystem_error& error) {
            if (error.code() != std::errc::file_exists || n == MOST_NAMES) throw;
        }
    }
}

void close_run_log() { the_log().close(); }

void log_write(LogLevel level, std::string_view message) { the_log().write(level, message); }

void log_error(std::string_view message, const std::exception& error)
{
    std::string record(message);
    try {
        record += '\n';
        record += describe_error(error);
    } catch (...) {
    }
    the_log().write(LogLevel::error, record);
}

}  // namespace runtime
