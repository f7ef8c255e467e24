#pragma once
// Ownership of a Winsock socket, which closesocket closes, not CloseHandle.

#include <winsock2.h>

#include <utility>

namespace platform::win32 {

class UniqueSocket {
public:
    explicit UniqueSocket(SOCKET socket) noexcept : socket_(socket) {}
    UniqueSocket(const UniqueSocket&) = delete;
    UniqueSocket& operator=(const UniqueSocket&) = delete;
    ~UniqueSocket()
    {
        if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
    }
    SOCKET get() const noexcept { return socket_; }
    explicit operator bool() const noexcept { return socket_ != INVALID_SOCKET; }

    // Gives the socket up to the caller, who closes it.
    SOCKET release() noexcept { return std::exchange(socket_, INVALID_SOCKET); }

private:
    SOCKET socket_;
};

}  // namespace platform::win32
