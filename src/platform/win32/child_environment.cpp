#include "platform/win32/child_environment.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/win32/program_path.h"
#include "platform/win32/win32_error.h"

namespace platform::win32 {

namespace {

std::wstring_view name_of(std::wstring_view entry)
{
    // Entries such as "=C:=C:\dir" keep a drive's current folder; their name starts with the '='.
    const std::size_t equals = entry.find(L'=', 1);
    return entry.substr(0, equals == std::wstring_view::npos ? entry.size() : equals);
}

// The order CreateProcess documents for the block: case-blind, by code unit, without locale.
int compare_names(std::wstring_view a, std::wstring_view b)
{
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) -
           CSTR_EQUAL;
}

struct EnvironmentStrings {
    void operator()(wchar_t* block) const { ::FreeEnvironmentStringsW(block); }
};

}  // namespace

std::wstring with_variable(std::wstring_view block, std::wstring_view name, std::wstring_view value)
{
    std::vector<std::wstring_view> entries;
    for (std::size_t at = 0; at < block.size() && block[at] != L'\0';) {
        const std::size_t end = block.find(L'\0', at);
        const std::wstring_view entry = block.substr(at, (end == std::wstring_view::npos ? block.size() : end) - at);
        if (compare_names(name_of(entry), name) != 0) entries.push_back(entry);
        at += entry.size() + 1;
    }
    const std::wstring added = std::wstring(name) + L'=' + std::wstring(value);
    std::wstring out;
    bool placed = false;
    for (const std::wstring_view entry : entries) {
        if (!placed && entry.front() != L'=' && compare_names(name_of(entry), name) > 0) {
            out += added;
            out += L'\0';
            placed = true;
        }
        out += entry;
        out += L'\0';
    }
    if (!placed) {
        out += added;
        out += L'\0';
    }
    out += L'\0';
    return out;
}

std::wstring child_environment_block()
{
    const std::unique_ptr<wchar_t, EnvironmentStrings> current(::GetEnvironmentStringsW());
    if (!current) throw_last_error("GetEnvironmentStringsW");
    std::size_t length = 0;
    while (current.get()[length] != L'\0' || current.get()[length + 1] != L'\0') ++length;
    const std::wstring_view block(current.get(), length + 2);
    return with_variable(block, L"PSModulePath", system_modules_directory().native());
}

}  // namespace platform::win32
