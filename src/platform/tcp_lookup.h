#pragma once
// What both implementations of resolve_tcp share: the checks before a host goes to the system and
// the reading of its answer.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/tcp_connect.h"

namespace platform {

// The decimal service text for a TCP port. A port outside 1 to 65535 is the caller's mistake:
// std::invalid_argument.
std::string tcp_service_text(int port);

// Throws HostNotFound for a host that must never reach the system's look-up: an empty one (Windows
// answers it with the local machine's own addresses, which would then "answer") or one holding a NUL
// (the system would read only the text before it).
void refuse_unusable_host(const std::string& host);

// The entries of a getaddrinfo list (addrinfo; ADDRINFOW on Windows) in the list's order, each with
// its numeric text from `text_of(sockaddr, length)`. A TCP look-up of any family gives only IPv4
// and IPv6 entries.
template <typename Entry, typename TextOf>
std::vector<SocketAddress> socket_addresses(const Entry* list, const TextOf& text_of)
{
    std::vector<SocketAddress> addresses;
    for (const Entry* entry = list; entry != nullptr; entry = entry->ai_next) {
        const auto* first = reinterpret_cast<const std::byte*>(entry->ai_addr);
        addresses.push_back({{first, first + entry->ai_addrlen}, text_of(entry->ai_addr, entry->ai_addrlen)});
    }
    return addresses;
}

}  // namespace platform
