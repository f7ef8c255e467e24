#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void write_failed(const fs::path& path, int error)
{
    throw fs::filesystem_error("Cannot write the file", path, std::error_code(error, std::generic_category()));
}

}  // namespace

std::optional<NewFile> NewFile::create(const fs::path& path)
{
    // O_EXCL also refuses a link at the path, dangling or not.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return std::nullopt;
        write_failed(path, errno);
    }
    return NewFile(path, fd);
}

NewFile::NewFile(fs::path path, std::intptr_t handle) noexcept : path_(std::move(path)), handle_(handle) {}

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, CLOSED))
{
}

NewFile& NewFile::operator=(NewFile&& other) noexcept
{
    if (this != &other) {
        if (is_open()) ::close(static_cast<int>(handle_));
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, CLOSED);
    }
    return *this;
}

NewFile::~NewFile()
{
    if (is_open()) ::close(static_cast<int>(handle_));
}

void NewFile::write(std::span<const char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) write_failed(path_, n < 0 ? errno : EIO);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

void NewFile::close()
{
    // POSIX leaves the descriptor closed even when close() fails (EINTR included on Linux), so it is
    // never closed twice.
    const int fd = static_cast<int>(std::exchange(handle_, CLOSED));
    if (::close(fd) != 0 && errno != EINTR) write_failed(path_, errno);
}

}  // namespace platform
