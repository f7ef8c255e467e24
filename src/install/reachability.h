#pragma once
// Whether the printer answers before anything is installed: a TCP connection to the port the
// installation will use. Only a connection is made; nothing is sent to the printer.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bounded_lookup.h"
#include "platform/tcp_connect.h"

namespace install {

inline constexpr std::chrono::milliseconds REACHABILITY_TIMEOUT = std::chrono::seconds(3);
inline constexpr int LPR_PORT_NUMBER = 515;

// 9100 for "RAW" (DEFAULT_RAW_PORT_NUMBER of print_commands.h), 515 for "LPR" and anything else.
int printer_port_number(std::string_view protocol);

using HostResolver = platform::HostResolver;

struct Reachability {
    bool answered = false;
    std::string reason;   // when not answered, fits "did not answer on port {port} ({reason})"
    std::string address;  // the address that answered, or the last one tried
    std::chrono::milliseconds duration{};  // the whole check, steady clock
};

// Why an attempt did not connect, worded to stand in "did not answer on port 515 (...)"; empty for
// a connection.
std::string connect_reason(const platform::ConnectResult& result, std::chrono::milliseconds limit);

// "{host} answered on port {port} at {address} in {ms} ms", as the log and the support file put a
// check that was answered (" at {address}" only when there is one).
std::string answered_text(const std::string& host, int port, const Reachability& check);

// Tries each address of `host` in the resolver's order, each for at most `per_address`; the first
// that accepts the connection wins. When none does, the reason is that of the first address, the
// one the system prefers. Every attempt is logged (DEBUG), the outcome once (INFO or WARNING).
// Never throws for a failure to reach the printer: every failure is a Reachability with a reason.
// The name look-up is bounded by `lookup_limit` too: a slow resolver is left to finish on its own
// thread while the check reports it.
Reachability check_reachability(const std::string& host, int port, const HostResolver& resolve = platform::resolve_tcp,
                                std::chrono::milliseconds per_address = REACHABILITY_TIMEOUT,
                                std::chrono::milliseconds lookup_limit = REACHABILITY_TIMEOUT);

}  // namespace install
