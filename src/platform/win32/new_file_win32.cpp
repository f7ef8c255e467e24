#include "platform/new_file.h"

#include <windows.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/platform.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

[[noreturn]] void write_failed(const fs::path& path, DWORD error)
{
    throw fs::filesystem_error("Cannot write the file", path,
                               std::error_code(static_cast<int>(error), std::system_category()));
}

}  // namespace

std::optional<NewFile> NewFile::create(const fs::path& path)
{
    const fs::path name = long_path(path);
    // CREATE_NEW refuses whatever is there, a reparse point included, and never follows it.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                       nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return std::nullopt;
        // A folder of that name answers "access denied".
        if (error == ERROR_ACCESS_DENIED && ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return std::nullopt;
        }
        write_failed(path, error);
    }
    return NewFile(path, reinterpret_cast<std::intptr_t>(handle));
}

NewFile::NewFile(fs::path path, std::intptr_t handle) noexcept : path_(std::move(path)), handle_(handle) {}

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, CLOSED))
{
}

NewFile& NewFile::operator=(NewFile&& other) noexcept
{
    if (this != &other) {
        if (is_open()) ::CloseHandle(handle_of(handle_));
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, CLOSED);
    }
    return *this;
}

NewFile::~NewFile()
{
    if (is_open()) ::CloseHandle(handle_of(handle_));
}

void NewFile::write(std::span<const char> bytes)
{
    while (!bytes.empty()) {
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle_of(handle_), bytes.data(), size, &written, nullptr)) {
            write_failed(path_, ::GetLastError());
        }
        if (written == 0) write_failed(path_, ERROR_WRITE_FAULT);
        bytes = bytes.subspan(written);
    }
}

void NewFile::close()
{
    const HANDLE handle = handle_of(std::exchange(handle_, CLOSED));
    if (!::CloseHandle(handle)) write_failed(path_, ::GetLastError());
}

}  // namespace platform
