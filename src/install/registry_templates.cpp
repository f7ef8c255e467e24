#include "install/registry_templates.h"

#include <cerrno>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "commands/install_error.h"
#include "commands/process_runner.h"
#include "drivers/text_decoding.h"
#include "platform/platform.h"
#include "runtime/run_log.h"
#include "text/line_ends.h"
#include "text/path_text.h"
#include "text/utf8.h"

namespace install {
namespace {

std::string replace_all(std::string_view text, std::string_view search, std::string_view replacement)
{
    if (search.empty()) return std::string(text);
    std::string out;
    std::size_t start = 0;
    for (std::size_t found = text.find(search); found != std::string_view::npos;
         found = text.find(search, start)) {
        out.append(text, start, found - start);
        out += replacement;
        start = found + search.size();
    }
    out.append(text, start);
    return out;
}

// reg.exe reads registry scripts as UTF-16LE with a byte-order mark; every line ends in CR LF.
std::string registry_file_bytes(std::string_view text)
{
    std::string bytes = "\xFF\xFE";
    const auto append_unit = [&bytes](char16_t unit) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    };
    for (const char16_t unit : text::to_utf16(text)) {
        if (unit == u'\n') append_unit(u'\r');
        append_unit(unit);
    }
    return bytes;
}

void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(platform::long_path(path), std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::system_error(errno, std::generic_category(), "Cannot write " + text::path_utf8(path));
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::system_error(errno, std::generic_category(), "Cannot write " + text::path_utf8(path));
    }
}

void import_registry_file(const std::filesystem::path& path)
{
    commands::run_process({"reg.exe", "import", text::path_utf8(path)}, {.timeout = 60});
}

}  // namespace

std::string registry_file_content(std::string_view template_text, std::string_view search_string,
                                  std::string_view replace_value, std::string_view user_hive_sid)
{
    const std::string plain = text::normalize_line_ends(replace_all(template_text, search_string, replace_value));
    return registry_file_bytes(user_hive_sid.empty() ? plain : rewrite_for_user_hive(plain, user_hive_sid));
}

std::filesystem::path process_file(const std::filesystem::path& input_path, std::string_view output_name,
                                   std::string_view search_string, std::string_view replace_value,
                                   const std::filesystem::path& temp_dir, std::string_view user_hive_sid)
{
    std::error_code ignored;
    if (!std::filesystem::exists(input_path, ignored)) {
        throw std::runtime_error("Registry template not found: " + text::path_utf8(input_path));
    }
    std::string template_text;
    try {
        template_text = drivers::read_text_with_fallbacks(input_path);
    } catch (const std::exception& error) {
        std::throw_with_nested(commands::InstallError("Failed to read registry template '" +
                                                      text::path_utf8(input_path) + "': " + error.what()));
    }
    const std::filesystem::path output_path = temp_dir / text::utf8_path(std::string(output_name) + ".reg");
    write_file(output_path, registry_file_content(template_text, search_string, replace_value, user_hive_sid));
    return output_path;
}

void replace_and_rename(const std::filesystem::path& file_path1, const std::filesystem::path& file_path2,
                        std::string_view search_string, std::string_view replace_value,
                        std::string_view new_file_name1, std::string_view new_file_name2,
                        const std::filesystem::path& temp_dir, const PerUserTarget& second_target)
{
    using Kind = PerUserTarget::Kind;
    const std::string_view hive_sid =
        second_target.kind == Kind::desktop_user ? std::string_view(second_target.account.sid) : std::string_view();
    try {
        const std::filesystem::path first =
            process_file(file_path1, new_file_name1, search_string, replace_value, temp_dir);
        const std::filesystem::path second =
            process_file(file_path2, new_file_name2, search_string, replace_value, temp_dir, hive_sid);
        import_registry_file(first);
        if (second_target.kind == Kind::nobody) {
            runtime::log_info("Imported registry files: " + text::path_utf8(first));
            runtime::log_warning("Per-user printer preferences were not imported (" + text::path_utf8(second) +
                                 "): " + second_target.skip_reason + ".");
            return;
        }
        import_registry_file(second);
        runtime::log_info("Imported registry files: " + text::path_utf8(first) + ", " + text::path_utf8(second));
        if (second_target.kind == Kind::desktop_user) {
            runtime::log_info("Per-user printer preferences went to " + second_target.account.name + " (" +
                              second_target.account.sid + "), the user signed in at the desktop.");
        }
    } catch (const std::exception& error) {
        std::throw_with_nested(commands::InstallError(std::string("Registry import failed: ") + error.what()));
    }
}

bool import_registry_templates(std::string_view printer_name, const std::filesystem::path& temp_dir,
                               const PerUserTarget& user_target)
{
    const std::filesystem::path machine_template = temp_dir / text::utf8_path(MACHINE_TEMPLATE_NAME);
    const std::filesystem::path user_template = temp_dir / text::utf8_path(USER_TEMPLATE_NAME);
    std::error_code ignored;
    if (!std::filesystem::exists(machine_template, ignored) || !std::filesystem::exists(user_template, ignored)) {
        runtime::log_info("Registry templates not found; skipping registry import.");
        return false;
    }
    replace_and_rename(machine_template, user_template, TEMPLATE_PLACEHOLDER, printer_name, "HKLM", "HKCU", temp_dir,
                       user_target);
    return true;
}

}  // namespace install
