// Starting the real Windows PowerShell in printsim's place (the Windows workflow): one child with
// the standard handles inherited, waited for.
#include <windows.h>

#include <stdexcept>

#include "program_start.h"
#include "text/utf8.h"

namespace printsim {

namespace {

std::wstring wide(const std::string& utf8)
{
    const std::u16string units = text::to_utf16(utf8);
    return {units.begin(), units.end()};
}

// The quoting CommandLineToArgvW and the C runtime undo: backslashes doubled only before a quote.
std::wstring quoted(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

struct Handle {
    HANDLE h = nullptr;
    ~Handle()
    {
        if (h != nullptr) ::CloseHandle(h);
    }
};

}  // namespace

void set_environment_variable(const std::string& name, const std::string& value)
{
    if (!::SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str())) {
        throw std::runtime_error("cannot set " + name);
    }
}

char path_list_separator() { return ';'; }

int run_program_in_place(const std::string& program, const std::vector<std::string>& args)
{
    const std::wstring path = wide(program);
    std::wstring line = quoted(path);
    for (const std::string& a : args) line += L" " + quoted(wide(a));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &info)) {
        throw std::runtime_error("cannot start " + program + " (error " + std::to_string(::GetLastError()) + ")");
    }
    const Handle process{info.hProcess};
    const Handle thread{info.hThread};
    ::WaitForSingleObject(process.h, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(process.h, &code);
    return static_cast<int>(code);
}

}  // namespace printsim
