#include "install/port_choice.h"

namespace install {

bool port_serves(const PortSettings& port, std::string_view protocol, std::string_view queue_name)
{
    if (protocol == "RAW") return port.protocol == "RAW" && port.port_number == DEFAULT_RAW_PORT_NUMBER;
    // LPR queue names are compared as they are: many print servers tell them apart by letter case.
    return port.protocol == "LPR" && port.queue == queue_name && port.port_number == LPR_PORT_NUMBER;
}

std::vector<std::string> port_name_candidates(std::string_view host, std::string_view protocol,
                                              std::string_view queue_name)
{
    const std::string own = std::string(host) + (protocol == "RAW" ? std::string("_RAW") : "_" + std::string(queue_name));
    std::vector<std::string> names{std::string(host), own};
    for (int n = 2; n <= 9; ++n) names.push_back(own + "_" + std::to_string(n));
    return names;
}

std::string describe_port(const PortSettings& port)
{
    if (port.protocol.empty()) return "another kind of port";
    std::string out = port.protocol;
    if (port.protocol == "LPR") out += ", queue '" + port.queue + "'";
    return out + ", port " + std::to_string(port.port_number);
}

}  // namespace install
