#pragma once
// Lines for a console program's standard output and error. Text is UTF-8 in the program; what a
// reader receives depends on where the stream goes.

#include <string_view>

namespace platform {

enum class StandardStream { output, error };

// Writes the text as it stands. Windows: to a console as UTF-16 (WriteConsoleW), so every character
// shows whatever the console's code page; redirected to a file or pipe, as UTF-8 bytes, which is
// what deployment agents and PowerShell 7 read. POSIX: the bytes. Errors are ignored: a closed
// stream must not end an installation.
void write_standard_stream(StandardStream stream, std::string_view utf8);

}  // namespace platform
