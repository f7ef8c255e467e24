// The Windows command line built from an argument vector, split again by the documented rules of
// CommandLineToArgvW and the C runtime, written out here: the vector must come back exactly.
// Arguments are the input's pieces between NUL bytes (a command line cannot hold NUL).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "platform/windows_command_line.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The program name: up to the next quote when it starts with one, else up to the first blank;
// backslashes are taken literally.
std::string program_name(std::string_view line, std::size_t& pos)
{
    std::string name;
    if (pos < line.size() && line[pos] == '"') {
        const std::size_t end = line.find('"', pos + 1);
        name = line.substr(pos + 1, end == std::string_view::npos ? std::string_view::npos : end - pos - 1);
        pos = end == std::string_view::npos ? line.size() : end + 1;
    } else {
        while (pos < line.size() && !is_blank(line[pos])) name += line[pos++];
    }
    return name;
}

// Later arguments: 2n backslashes before a quote give n and the quote opens or closes a quoted
// part; 2n+1 give n and a literal quote; backslashes elsewhere are literal; inside a quoted part
// "" is a literal quote.
std::vector<std::string> split_command_line(std::string_view line)
{
    std::vector<std::string> argv;
    std::size_t pos = 0;
    argv.push_back(program_name(line, pos));
    while (true) {
        while (pos < line.size() && is_blank(line[pos])) ++pos;
        if (pos >= line.size()) return argv;
        std::string arg;
        bool quoted = false;
        while (pos < line.size() && (quoted || !is_blank(line[pos]))) {
            if (line[pos] == '\\') {
                std::size_t count = 0;
                while (pos < line.size() && line[pos] == '\\') ++count, ++pos;
                if (pos < line.size() && line[pos] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) arg += '"', ++pos;
                } else {
                    arg.append(count, '\\');
                }
            } else if (line[pos] == '"') {
                if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
                    arg += '"';
                    pos += 2;
                } else {
                    quoted = !quoted;
                    ++pos;
                }
            } else {
                arg += line[pos++];
            }
        }
        argv.push_back(std::move(arg));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The program is always a full path from the system folder, as the runner resolves it.
    std::vector<std::string> argv{"C:\\Windows\\System32\\Windows PowerShell\\tool.exe"};
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        argv.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    const std::string line = platform::join_windows_arguments(argv);
    fuzz::expect(split_command_line(line) == argv, "the argument vector did not come back", fuzz::shown(line));
    return 0;
}
