#include "platform/installation_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <string>

#include "platform/platform.h"
#include "platform/posix/fd.h"

namespace platform {

struct InstallationLock::Held {
    Fd file;
};

InstallationLock::InstallationLock(std::unique_ptr<Held> held) noexcept : held_(std::move(held)) {}
InstallationLock::InstallationLock(InstallationLock&&) noexcept = default;
InstallationLock& InstallationLock::operator=(InstallationLock&&) noexcept = default;
InstallationLock::~InstallationLock() = default;

std::optional<InstallationLock> InstallationLock::try_acquire(std::string_view name)
{
    const std::string path = (system_temp_dir() / std::string(name)).string() + ".lock";
    // A lock of the open file, not of the process: a second holder in this process is refused too.
    Fd file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.get() < 0 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    return InstallationLock(std::make_unique<Held>(Held{std::move(file)}));
}

}  // namespace platform
