#include "platform/win32/process_start.h"

#include <array>
#include <cstddef>
#include <memory>

#include "platform/win32/child_environment.h"
#include "platform/win32/win32_error.h"
#include "text/path_text.h"

namespace platform::win32 {

namespace {

// A process attribute list naming the only handles the child may inherit. The list points at
// `handles_` rather than copying it, so the object stays where it was made.
class InheritedHandleList {
public:
    explicit InheritedHandleList(const StandardHandles& handles)
        : handles_{handles.input, handles.output, handles.error}
    {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_ = std::make_unique<std::byte[]>(size);
        if (!::InitializeProcThreadAttributeList(list(), 1, 0, &size)) {
            throw_last_error("InitializeProcThreadAttributeList");
        }
        initialised_ = true;
        if (!::UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                         handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            throw_last_error("UpdateProcThreadAttribute");
        }
    }
    InheritedHandleList(const InheritedHandleList&) = delete;
    InheritedHandleList& operator=(const InheritedHandleList&) = delete;
    ~InheritedHandleList()
    {
        if (initialised_) ::DeleteProcThreadAttributeList(list());
    }

    LPPROC_THREAD_ATTRIBUTE_LIST list() const noexcept
    {
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    }

private:
    std::array<HANDLE, 3> handles_;
    std::unique_ptr<std::byte[]> storage_;
    bool initialised_ = false;
};

}  // namespace

SuspendedProcess start_suspended(const std::filesystem::path& program, const std::wstring& command_line,
                                 const StandardHandles& handles, const std::string& display_name)
{
    const InheritedHandleList inherited(handles);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles.input;
    startup.StartupInfo.hStdOutput = handles.output;
    startup.StartupInfo.hStdError = handles.error;
    startup.lpAttributeList = inherited.list();

    // Every child gets an environment of allowed and pinned variables only: what the user's
    // session put there (a module folder, a profiler DLL) would otherwise run with administrator
    // rights.
    std::wstring environment = child_environment_block();
    // CreateProcessW may write into the command line, so it gets its own copy.
    std::wstring writable_command_line = command_line;
    constexpr DWORD FLAGS =
        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT;
    // Wine's process creation now and then fails with ERROR_INTERNAL_ERROR (seen about once in a
    // thousand starts under load); nothing was started then, so a few more tries are safe.
    constexpr int ATTEMPTS = 3;
    constexpr DWORD RETRY_PAUSE_MS = 100;
    for (int attempt = 1;; ++attempt) {
        PROCESS_INFORMATION info{};
        if (::CreateProcessW(program.c_str(), writable_command_line.data(), nullptr, nullptr, TRUE, FLAGS, environment.data(),
                             nullptr, &startup.StartupInfo, &info)) {
            return {UniqueHandle(info.hProcess), UniqueHandle(info.hThread)};
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == ATTEMPTS) {
            throw SystemError(error, "Cannot start " + display_name, text::path_utf8(program));
        }
        ::Sleep(RETRY_PAUSE_MS);
        writable_command_line = command_line;
    }
}

}  // namespace platform::win32
