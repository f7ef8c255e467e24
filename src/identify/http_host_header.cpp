#include <string>

#include "identify/http_message.h"

namespace identify {

std::string http_host_header(std::string_view host, int port)
{
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    std::string header;
    if (host.find(':') != std::string_view::npos) {
        header = "[" + std::string(host.substr(0, host.find('%'))) + "]";
    } else {
        header = host;
    }
    // The default port of the scheme is left out, as a browser leaves it out.
    if (port != 80) header += ":" + std::to_string(port);
    return header;
}

}  // namespace identify
