#pragma once
// The default printer of another account: the user signed in at the desktop while this process
// runs as someone else. PrintUI's /y and SetDefaultPrinter act only for the calling account; each
// user's default is the Device value of Software\Microsoft\Windows NT\CurrentVersion\Windows in
// that user's hive, "{printer},winspool,{port}" (what SetDefaultPrinter writes for the caller), so
// it is written there in the user's loaded hive with reg.exe and read back with reg export.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace install {

inline constexpr std::string_view USER_WINDOWS_KEY = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

// The key of that user's Windows settings as reg.exe names it: HKU\{sid}\Software\...\Windows.
std::string user_windows_key(std::string_view sid);

// "Front Desk,winspool,Ne00:". Readers of the default take the text before the first comma; the
// printer name rules keep commas out of it.
std::string device_value(std::string_view printer_name);

// The printer of the "Device" value in a registry script as reg export writes it (string escapes
// undone, the text before the first comma), or nothing when the script has none.
std::optional<std::string> exported_default_printer(std::string_view script);

// Writes the user's Device value, then exports the key into `scratch_dir` and reads it back; an
// InstallError when the value does not name the printer. The runner's error when reg.exe refuses.
void set_default_printer_for_user(std::string_view printer_name, std::string_view sid,
                                  const std::filesystem::path& scratch_dir);

}  // namespace install
