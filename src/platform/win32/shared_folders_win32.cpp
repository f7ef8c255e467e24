// The machine-wide application folder and its log. Any user may create folders under ProgramData,
// so one made there before the first elevated run, or turned into a junction, would let that user
// decide where an elevated program writes. What the program creates there is protected; what it
// finds there is used only when a user cannot have made it.
#include <windows.h>

#include <aclapi.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <memory>
#include <stdexcept>

#include "platform/platform.h"
#include "platform/win32/local_memory.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/wide_text.h"
#include "text/path_text.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Protected (P): nothing inherited from ProgramData, whose list lets users add folders. Full
// access for Administrators and SYSTEM, read for Users, passed on to files and folders inside.
constexpr const wchar_t* SHARED_FOLDER_SDDL = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FR;;;BU)";

struct TaskMemory {
    void operator()(wchar_t* p) const { ::CoTaskMemFree(p); }
};

std::string system_message(DWORD error) { return win32::error_text(error); }

// One fact of this process's token: TokenOwner, the owner it gives what it creates
// (Administrators for an elevated administrator, the user under policies that make the creator
// the owner), or TokenUser, the account itself, which Wine makes the owner of every file.
std::unique_ptr<BYTE[]> token_information(TOKEN_INFORMATION_CLASS which)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    const win32::UniqueHandle owned(token);
    DWORD size = 0;
    ::GetTokenInformation(token, which, nullptr, 0, &size);
    auto buffer = std::make_unique<BYTE[]>(size);
    if (size == 0 || !::GetTokenInformation(token, which, buffer.get(), size, &size)) return nullptr;
    return buffer;
}

}  // namespace

std::optional<fs::path> program_data_dir()
{
    wchar_t* raw = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DONT_VERIFY, nullptr, &raw);
    const std::unique_ptr<wchar_t, TaskMemory> folder(raw);
    if (FAILED(result) || !folder || *folder == L'\0') return std::nullopt;
    return fs::path(folder.get());
}

void create_shared_directory(const fs::path& path)
{
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(SHARED_FOLDER_SDDL, SDDL_REVISION_1, &raw, nullptr)) {
        win32::throw_last_error("ConvertStringSecurityDescriptorToSecurityDescriptorW");
    }
    const win32::LocalMemory<void> descriptor(raw);
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = descriptor.get();
    if (!::CreateDirectoryW(path.c_str(), &attributes)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS) return;
        throw fs::filesystem_error("Cannot create folder", path,
                                   std::error_code(static_cast<int>(error), std::system_category()));
    }
}

std::optional<std::string> folder_refusal(const fs::path& path, bool check_owner)
{
    // The folder itself, not what a link or junction at its place points at.
    const win32::UniqueHandle folder(::CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                                   nullptr));
    if (!folder) return "it cannot be opened: " + system_message(::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(folder.get(), &info)) return "it cannot be inspected: " + system_message(::GetLastError());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return std::string("it is a link or junction");
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::string("it is not a folder");
    if (!check_owner) return std::nullopt;

    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    const DWORD error = ::GetSecurityInfo(folder.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                          nullptr, nullptr, &raw);
    const win32::LocalMemory<void> descriptor(raw);
    if (error != ERROR_SUCCESS || owner == nullptr) return "its owner cannot be read: " + system_message(error);
    if (::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(owner, WinLocalSystemSid)) {
        return std::nullopt;
    }
    const std::unique_ptr<BYTE[]> default_owner = token_information(TokenOwner);
    if (default_owner && ::EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(default_owner.get())->Owner))
        return std::nullopt;
    // The elevated account itself: another account (the standard user who started the program)
    // is still refused.
    const std::unique_ptr<BYTE[]> user = token_information(TokenUser);
    if (user && ::EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid)) return std::nullopt;
    return std::string("it is owned by someone other than Administrators or SYSTEM");
}

AppendFile::AppendFile(const fs::path& path) : handle_(0)
{
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is then refused below, instead of
    // the file it points at.
    win32::UniqueHandle file(::CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        throw std::runtime_error("Cannot open log file: " + text::path_utf8(path) + ": " +
                                 system_message(::GetLastError()));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        throw std::runtime_error("Cannot open log file: " + text::path_utf8(path) + ": it is a link or a folder");
    }
    handle_ = reinterpret_cast<std::intptr_t>(file.release());
}

AppendFile::~AppendFile() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

bool AppendFile::write(std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        const DWORD piece = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), piece, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace platform
