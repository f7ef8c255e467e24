#include "platform/console_output.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

void write_standard_stream(StandardStream stream, std::string_view utf8)
{
    const int fd = stream == StandardStream::output ? STDOUT_FILENO : STDERR_FILENO;
    while (!utf8.empty()) {
        const ssize_t written = ::write(fd, utf8.data(), utf8.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        utf8.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace platform
