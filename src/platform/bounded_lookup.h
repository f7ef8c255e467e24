#pragma once
// A name look-up that the caller waits for only so long. getaddrinfo cannot be cancelled, so a slow
// one is left to finish on a thread of its own, which owns everything it uses.

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/tcp_connect.h"

namespace platform {

// resolve_tcp's shape; tests give their own so that no test makes a real look-up.
using HostResolver = std::function<std::vector<SocketAddress>(const std::string& host, int port)>;

class LookupTimedOut : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// `resolve(host, port)`, waited for at most `limit`; throws LookupTimedOut past it, and whatever the
// resolver throws.
std::vector<SocketAddress> resolve_within(const std::string& host, int port, const HostResolver& resolve,
                                          std::chrono::milliseconds limit);

}  // namespace platform
