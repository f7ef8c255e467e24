#include "support/support_bundle.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "drivers/zip_archive.h"
#include "platform/platform.h"
#include "support/support_texts.h"
#include "support/temporary_folder.h"
#include "text/path_text.h"

namespace support {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 2> REGISTRY_FILES{"HKLM.reg", "HKCU.reg"};
constexpr std::array<std::string_view, 3> RESOURCE_FILES{"mx_driver.zip", "favicon.ico", "BLK.jpg"};

std::string quoted(const fs::path& path) { return "\"" + text::path_utf8(path) + "\""; }

void write_text_file(const fs::path& file, std::string_view content)
{
    std::ofstream out(platform::long_path(file), std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) throw std::runtime_error("Cannot write " + quoted(file));
}

// The run log stays open for appending while it is copied: an ordinary stream shares the file with
// that writer on every system and sees every line flushed so far, and the copy is given the log's
// own time, which a plain file copy does not keep everywhere. The time goes by the usual names:
// std::filesystem reads a file's status before it sets its time, through a C runtime that (built
// with MinGW) takes no long form; the copy lies at a fixed, shallow depth of the export folder.
void copy_open_file(const fs::path& from, const fs::path& to)
{
    std::ifstream in(platform::long_path(from), std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + quoted(from));
    std::ofstream out(platform::long_path(to), std::ios::binary);
    std::vector<char> buffer(64 * 1024);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        out.write(buffer.data(), in.gcount());
    }
    if (in.bad()) throw std::runtime_error("Cannot read " + quoted(from));
    out.close();
    if (!out) throw std::runtime_error("Cannot write " + quoted(to));
    fs::last_write_time(to, fs::last_write_time(from));
}

std::string member_name(std::string_view folder, const fs::path& file)
{
    return std::string(folder) + "/" + text::path_utf8(file.filename());
}

}  // namespace

fs::path write_support_bundle(const fs::path& destination, const BundleSources& sources,
                              const std::function<BundleTexts()>& make_texts)
{
    if (destination.has_parent_path()) fs::create_directories(destination.parent_path());
    const TemporaryFolder folder(EXPORT_TEMP_PREFIX);

    const BundleTexts texts = make_texts();
    const std::array<std::pair<std::string_view, const std::string*>, 3> text_members{{
        {"summary.txt", &texts.summary},
        {"environment.txt", &texts.environment},
        {"printer_snapshot.txt", &texts.snapshot},
    }};
    for (const auto& [name, content] : text_members) {
        write_text_file(folder.path() / text::utf8_path(name), with_crlf(*content));
    }

    // libzip writes the archive into a new file beside the destination and renames it over the
    // destination only once it is complete; until then, and after any failure, an earlier file
    // there stays untouched and the partial file is removed.
    drivers::ZipWriter zip(destination);
    for (const auto& [name, content] : text_members) zip.add_file(name, folder.path() / text::utf8_path(name));

    if (!sources.log_file_path.empty() && fs::exists(sources.log_file_path)) {
        const fs::path copy = folder.path() / "logs" / sources.log_file_path.filename();
        fs::create_directory(copy.parent_path());
        copy_open_file(sources.log_file_path, copy);
        zip.add_file(member_name("logs", copy), copy);
    }
    // An unset folder names no files (and must not name files of the working folder).
    for (const std::string_view name : REGISTRY_FILES) {
        const fs::path file = sources.run_temp_dir / text::utf8_path(name);
        if (!sources.run_temp_dir.empty() && fs::exists(file)) zip.add_file(member_name("registry", file), file);
    }
    for (const std::string_view name : RESOURCE_FILES) {
        const fs::path file = sources.resource_dir / text::utf8_path(name);
        if (!sources.resource_dir.empty() && fs::is_regular_file(file)) {
            zip.add_file(member_name("resources", file), file);
        }
    }
    zip.close();  // reads every member file, so the export folder must outlive it
    return destination;
}

}  // namespace support
