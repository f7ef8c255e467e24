#include "support/printer_snapshot.h"

#include <exception>
#include <functional>
#include <future>
#include <vector>

#include "commands/powershell.h"
#include "text/whitespace.h"

namespace support {

std::string snapshot_content(std::string_view stdout_text, std::string_view stderr_text)
{
    const std::string content = text::trim(!stdout_text.empty() ? stdout_text : stderr_text);
    return content.empty() ? "(no output)" : content;
}

commands::CommandResult run_snapshot_command(const SnapshotSection& section)
{
    return commands::run_powershell(section.script, {.timeout = SNAPSHOT_TIMEOUT_SECONDS, .check = false});
}

std::string collect_printer_snapshot(const SnapshotRunner& run)
{
    // A failure stays in its own section's content; nothing leaves a thread but text.
    const auto content_of = [&run](const SnapshotSection& section) -> std::string {
        try {
            const commands::CommandResult result = run(section);
            return snapshot_content(result.stdout_text, result.stderr_text);
        } catch (const std::exception& error) {
            return "Failed to collect " + std::string(section.title) + ": " + error.what();
        }
    };
    std::vector<std::future<std::string>> contents;
    for (const SnapshotSection& section : SNAPSHOT_SECTIONS) {
        contents.push_back(std::async(std::launch::async, content_of, std::cref(section)));
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < SNAPSHOT_SECTIONS.size(); ++i) {
        lines.push_back("===== " + std::string(SNAPSHOT_SECTIONS[i].title) + " =====");
        lines.push_back(contents[i].get());
        lines.emplace_back();
    }
    // Joined, not terminated: the closing empty line leaves exactly one line break at the end.
    std::string snapshot;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) snapshot += '\n';
        snapshot += lines[i];
    }
    return snapshot;
}

}  // namespace support
