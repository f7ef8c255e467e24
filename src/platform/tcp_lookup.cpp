#include "platform/tcp_lookup.h"

#include <stdexcept>

#include "platform/tcp_connect.h"

namespace platform {

std::string tcp_service_text(int port)
{
    constexpr int HIGHEST_PORT = 65535;
    if (port < 1 || port > HIGHEST_PORT) throw std::invalid_argument("TCP port out of range: " + std::to_string(port));
    return std::to_string(port);
}

void refuse_unusable_host(const std::string& host)
{
    if (host.empty()) throw HostNotFound("no host name given");
    if (host.find('\0') != std::string::npos) throw HostNotFound("the host name holds a NUL character");
}

}  // namespace platform
