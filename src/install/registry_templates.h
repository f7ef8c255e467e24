#pragma once
// The printer preferences that ship as two registry script templates in the driver package: each
// is personalised with the printer's name and imported with reg.exe, machine-wide settings first.

#include <filesystem>
#include <string>
#include <string_view>

#include "install/per_user_target.h"

namespace install {

inline constexpr std::string_view MACHINE_TEMPLATE_NAME = "mx_pp1.txt";
inline constexpr std::string_view USER_TEMPLATE_NAME = "mx_pp2.txt";
inline constexpr std::string_view TEMPLATE_PLACEHOLDER = "New_Printer";

// temp_dir is the run's temporary folder: the package was unpacked there and HKLM.reg and HKCU.reg
// are written there. False, with nothing written, when either template is missing; every failure
// after that is an InstallError "Registry import failed: {error}" with the failure nested as its
// cause. `user_target` says whose profile takes the per-user file: for the desktop user its keys
// move to that user's hive; for nobody it is written (for the support file) but not imported, with
// a WARNING.
bool import_registry_templates(std::string_view printer_name, const std::filesystem::path& temp_dir,
                               const PerUserTarget& user_target = {});

// Writes both personalised files, then imports them in order and logs their paths. The second is
// the per-user file, written and imported for `second_target` as above.
void replace_and_rename(const std::filesystem::path& file_path1, const std::filesystem::path& file_path2,
                        std::string_view search_string, std::string_view replace_value,
                        std::string_view new_file_name1, std::string_view new_file_name2,
                        const std::filesystem::path& temp_dir, const PerUserTarget& second_target = {});

// The bytes of a personalised registry file: the template's text with every search_string replaced
// in one pass, as UTF-16LE with a byte-order mark and CR LF line ends. With a user_hive_sid, the
// current user's keys are moved to that user's hive (rewrite_for_user_hive).
std::string registry_file_content(std::string_view template_text, std::string_view search_string,
                                  std::string_view replace_value, std::string_view user_hive_sid = {});

// Writes temp_dir/{output_name}.reg: registry_file_content of the template. Returns the written path.
std::filesystem::path process_file(const std::filesystem::path& input_path, std::string_view output_name,
                                   std::string_view search_string, std::string_view replace_value,
                                   const std::filesystem::path& temp_dir, std::string_view user_hive_sid = {});

}  // namespace install
