#include "win32_window/save_dialog.h"

#include <shobjidl.h>
#include <wrl/client.h>

#include <memory>
#include <string>

#include "platform/win32/wide_text.h"
#include "win32_window/com_error.h"

namespace ui::win32 {
namespace {

using Microsoft::WRL::ComPtr;
using platform::win32::to_wide;

struct CoTaskMemDeleter {
    void operator()(void* memory) const noexcept { ::CoTaskMemFree(memory); }
};

constexpr const char* CONTEXT = "Cannot show the save dialog";

}  // namespace

std::optional<std::filesystem::path> ask_save_path(HWND owner, const SaveDialogRequest& request)
{
    ComPtr<IFileSaveDialog> dialog;
    check_com(::CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)), CONTEXT);

    FILEOPENDIALOGOPTIONS options = 0;
    check_com(dialog->GetOptions(&options), CONTEXT);
    check_com(dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST), CONTEXT);

    check_com(dialog->SetTitle(to_wide(request.title).c_str()), CONTEXT);
    const std::wstring type_name = to_wide(request.file_type_name);
    const std::wstring type_pattern = to_wide(request.file_type_pattern);
    const COMDLG_FILTERSPEC file_type{type_name.c_str(), type_pattern.c_str()};
    check_com(dialog->SetFileTypes(1, &file_type), CONTEXT);
    check_com(dialog->SetDefaultExtension(to_wide(request.default_extension).c_str()), CONTEXT);
    check_com(dialog->SetFileName(to_wide(request.initial_file).c_str()), CONTEXT);

    if (!request.initial_dir.empty()) {
        ComPtr<IShellItem> folder;
        if (SUCCEEDED(::SHCreateItemFromParsingName(request.initial_dir.c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
            check_com(dialog->SetFolder(folder.Get()), CONTEXT);
        }
    }

    const HRESULT shown = dialog->Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
    check_com(shown, CONTEXT);

    ComPtr<IShellItem> result;
    check_com(dialog->GetResult(&result), CONTEXT);
    wchar_t* chosen = nullptr;
    check_com(result->GetDisplayName(SIGDN_FILESYSPATH, &chosen), CONTEXT);
    const std::unique_ptr<wchar_t, CoTaskMemDeleter> owned(chosen);
    return std::filesystem::path(chosen);
}

}  // namespace ui::win32
