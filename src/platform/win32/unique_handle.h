#pragma once
// Ownership of kernel handles. Win32 spells "no handle" two ways (null from most creators,
// INVALID_HANDLE_VALUE from CreateFileW and CreateNamedPipeW); both count as empty here, so callers
// test one thing whichever function made the handle.

#include <windows.h>

#include <utility>

namespace platform::win32 {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) noexcept : handle_(is_valid(handle) ? handle : nullptr) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    HANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

    // Gives the handle up to the caller, who closes it.
    HANDLE release() noexcept { return std::exchange(handle_, nullptr); }

    void reset(HANDLE handle = nullptr) noexcept
    {
        if (handle_ != nullptr) ::CloseHandle(handle_);
        handle_ = is_valid(handle) ? handle : nullptr;
    }

private:
    static bool is_valid(HANDLE handle) noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

    HANDLE handle_ = nullptr;
};

}  // namespace platform::win32
