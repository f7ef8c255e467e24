#pragma once
// Winsock must be started before a process's first socket call. It is started once, on first use,
// and cleaned up when the process ends.

namespace platform::win32 {

// Starts Winsock 2.2 for the process unless it runs already; throws SystemError when the system
// refuses. After a failure the next call tries again.
void require_winsock();

}  // namespace platform::win32
