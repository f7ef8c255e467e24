// The \\?\ form of the program's own paths, which Windows takes at any length.
#include <string>

#include "platform/platform.h"

namespace platform {

namespace fs = std::filesystem;

fs::path long_path(const fs::path& path)
{
    std::wstring text = path.native();
    // The system does not turn '/' into '\' in this form.
    for (wchar_t& c : text) {
        if (c == L'/') c = L'\\';
    }
    if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) return text;
    if (text.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + text.substr(2);
    if (text.size() >= 3 && text[1] == L':' && text[2] == L'\\') return L"\\\\?\\" + text;
    return path;  // relative: as it is, within the usual limit
}

}  // namespace platform
