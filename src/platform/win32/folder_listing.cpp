#include "platform/win32/folder_listing.h"

#include <array>
#include <cstddef>

namespace platform::win32 {

void list_folder(HANDLE folder, const std::function<void(std::wstring_view name, DWORD attributes)>& each)
{
    alignas(8) std::array<std::byte, 64 * 1024> buffer{};
    FILE_INFO_BY_HANDLE_CLASS which = FileIdBothDirectoryRestartInfo;
    while (::GetFileInformationByHandleEx(folder, which, buffer.data(), static_cast<DWORD>(buffer.size()))) {
        which = FileIdBothDirectoryInfo;
        for (std::size_t at = 0;;) {
            const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
            const std::wstring_view name(info->FileName, info->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") each(name, info->FileAttributes);
            if (info->NextEntryOffset == 0) break;
            at += info->NextEntryOffset;
        }
    }
}

std::vector<std::wstring> entry_names(HANDLE folder)
{
    std::vector<std::wstring> names;
    list_folder(folder, [&](std::wstring_view name, DWORD) { names.emplace_back(name); });
    return names;
}

}  // namespace platform::win32
