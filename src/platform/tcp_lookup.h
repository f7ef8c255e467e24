#pragma once
// What both implementations of resolve_tcp check before they hand a host to the system.

#include <string>

namespace platform {

// The decimal service text for a TCP port. A port outside 1 to 65535 is the caller's mistake:
// std::invalid_argument.
std::string tcp_service_text(int port);

// Throws HostNotFound for a host that must never reach the system's look-up: an empty one (Windows
// answers it with the local machine's own addresses, which would then "answer") or one holding a NUL
// (the system would read only the text before it).
void refuse_unusable_host(const std::string& host);

}  // namespace platform
