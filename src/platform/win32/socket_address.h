#pragma once
// A SocketAddress's bytes back as the system's socket address, for the calls that take one.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform::win32 {

inline constexpr std::string_view NOT_A_SOCKET_ADDRESS = "not an IPv4 or IPv6 socket address";

// Copies the IPv4 or IPv6 socket address in `bytes` into `target` and returns its length; 0 (and
// `target` untouched) for anything else.
inline int copy_socket_address(const std::vector<std::byte>& bytes, SOCKADDR_STORAGE& target)
{
    ADDRESS_FAMILY family{};
    if (bytes.size() < sizeof family || bytes.size() > sizeof target) return 0;
    std::memcpy(&family, bytes.data() + offsetof(SOCKADDR_STORAGE, ss_family), sizeof family);
    const std::size_t needed = family == AF_INET ? sizeof(sockaddr_in) : family == AF_INET6 ? sizeof(sockaddr_in6) : 0;
    if (needed == 0 || bytes.size() < needed) return 0;
    std::memcpy(&target, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

}  // namespace platform::win32
