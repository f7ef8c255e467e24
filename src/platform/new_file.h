#pragma once
// A file that the program creates and fills, such as a member of the unpacked driver package.
// Creation fails when anything is at the path already (a file, a folder, a link), so an existing
// file is never replaced, no link is followed, and a name the file system takes as another's (letter
// case, a Windows short name) is told apart from the other failures.
//
// Closing is its own step, because on Windows it is where a real-time virus scanner checks a new
// file (synchronously, inside CloseHandle) and where some file systems report a failed write:
// a caller may hand the open file to another thread to close, and learns of that close's failure
// with the file's path.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace platform {

class NewFile {
public:
    // The new, empty file, opened for writing; nothing when something exists at the path. Other
    // failures throw std::filesystem::filesystem_error naming the path. Takes paths of any length.
    static std::optional<NewFile> create(const std::filesystem::path& path);

    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    // Closes a file still open, errors ignored: close() is the way to learn of them.
    ~NewFile();

    const std::filesystem::path& path() const noexcept { return path_; }
    bool is_open() const noexcept { return handle_ != CLOSED; }

    // Writes every byte; throws std::filesystem::filesystem_error "Cannot write the file".
    void write(std::span<const char> bytes);

    // Closes the file; throws std::filesystem::filesystem_error "Cannot write the file" when the
    // system reports a failure. The file is closed afterwards either way.
    void close();

private:
    static constexpr std::intptr_t CLOSED = -1;
    NewFile(std::filesystem::path path, std::intptr_t handle) noexcept;

    std::filesystem::path path_;
    std::intptr_t handle_ = CLOSED;
};

}  // namespace platform
