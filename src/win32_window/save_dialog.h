#pragma once
// The shell's save dialog. Needs COM on the calling thread.

#include <windows.h>

#include <filesystem>
#include <optional>

#include "ui/main_window.h"

namespace ui::win32 {

// Modal over `owner`; nothing when the operator cancels. A starting folder that does not exist is
// left to the dialog's own choice.
std::optional<std::filesystem::path> ask_save_path(HWND owner, const SaveDialogRequest& request);

}  // namespace ui::win32
