#include "platform/installation_lock.h"

#include <windows.h>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace platform {

struct InstallationLock::Held {
    win32::UniqueHandle mutex;
};

InstallationLock::InstallationLock(std::unique_ptr<Held> held) noexcept : held_(std::move(held)) {}
InstallationLock::InstallationLock(InstallationLock&&) noexcept = default;
InstallationLock& InstallationLock::operator=(InstallationLock&&) noexcept = default;
InstallationLock::~InstallationLock()
{
    if (held_ && held_->mutex) ::ReleaseMutex(held_->mutex.get());
}

std::optional<InstallationLock> InstallationLock::try_acquire(std::string_view name)
{
    const std::wstring global_name = L"Global\\" + win32::to_wide(name);
    // Owned from creation when it is new; an existing one, even one that was abandoned, counts as
    // held, and so does one this process may not open (ERROR_ACCESS_DENIED yields no handle).
    win32::UniqueHandle mutex(::CreateMutexW(nullptr, TRUE, global_name.c_str()));
    if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS) return std::nullopt;
    return InstallationLock(std::make_unique<Held>(Held{std::move(mutex)}));
}

}  // namespace platform
