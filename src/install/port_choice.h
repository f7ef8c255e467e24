#pragma once
// Which port a new printer prints through. The port named after the host is reused only when it
// prints the same way (protocol, queue, port number); otherwise a second printer on that host, or
// a RAW printer where an LPR port exists, would silently print through the first one's settings.

#include <string>
#include <string_view>
#include <vector>

#include "install/print_commands.h"
#include "install/reachability.h"

namespace install {

// Whether an existing port prints as a request of that protocol and queue needs.
bool port_serves(const PortSettings& port, std::string_view protocol, std::string_view queue_name);

// The names tried in order: the host itself, then one that tells host and queue (LPR) or the
// protocol (RAW), then that name with _2 to _9.
std::vector<std::string> port_name_candidates(std::string_view host, std::string_view protocol,
                                              std::string_view queue_name);

// "LPR, queue 'lp1', port 515" / "RAW, port 9100" / "another kind of port", for the log.
std::string describe_port(const PortSettings& port);

}  // namespace install
