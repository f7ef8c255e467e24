#include "platform/win32/winsock_session.h"

#include <winsock2.h>

#include "platform/win32/win32_error.h"

namespace platform::win32 {
namespace {

class WinsockSession {
public:
    WinsockSession()
    {
        WSADATA data{};
        // WSAStartup gives its error as the result, not through WSAGetLastError.
        const int result = ::WSAStartup(MAKEWORD(2, 2), &data);
        if (result != 0) throw SystemError(static_cast<DWORD>(result), "WSAStartup");
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    ~WinsockSession() { ::WSACleanup(); }
};

}  // namespace

void require_winsock()
{
    // A constructor that throws leaves the static uninitialised, so a later call starts again.
    static const WinsockSession session;
}

}  // namespace platform::win32
