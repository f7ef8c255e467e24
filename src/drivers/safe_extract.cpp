// The extraction: the plan that checks and places every name before anything is written, and the
// workers that write the members and hand each file to the closing pool. Why it is shaped so is
// in safe_extract.h.
#include "drivers/safe_extract.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "commands/install_error.h"
#include "drivers/file_close_pool.h"
#include "drivers/member_inflater.h"
#include "drivers/package_limits.h"
#include "drivers/zip_archive.h"
#include "platform/new_file.h"
#include "platform/platform.h"
#include "text/ascii_case.h"
#include "text/path_text.h"
#include "text/utf8.h"

namespace drivers {

namespace {

// Large reads keep libzip and the file system busy with few calls; two buffers stay far below
// the memory budget of the extraction.
constexpr std::size_t READ_BUFFER_SIZE = 256 * 1024;
// Inflating is the bulk of the work; two threads measured best on the two-core machines it runs on.
constexpr std::size_t WORKER_COUNT = 2;
// Closing threads mostly wait: for the scanner that checks each new file on Windows, which scans
// on its own threads and CPU. A close there costs about as long as writing a dozen of the
// package's files, so a handful of closes must be under way at once to keep up with two writers;
// beyond eight they only contend for the scanner's CPU (with a scanner on, 64 closing threads
// have been measured slower than 4). Eight keep up with 2 ms per close (bench/prepare).
constexpr std::size_t CLOSING_THREADS = 8;
// Files written and not yet closed: enough that the closing threads always find work while the
// writers run ahead, few enough for any handle limit (POSIX's usual 1,024 descriptors).
constexpr std::size_t MAX_FILES_CLOSING = 32;

constexpr std::string_view FORBIDDEN_CHARACTERS = "<>\"|?*";

bool is_control(char32_t c)
{
    return c < 0x20 || c == 0x7F;
}

// Names as messages show them: control characters and bytes that are not UTF-8 as \xNN.
std::string shown_name(std::string_view name)
{
    static constexpr std::string_view HEX = "0123456789ABCDEF";
    std::string out;
    for (std::size_t pos = 0; pos < name.size();) {
        const text::Utf8Step step = text::next_utf8(name, pos);
        if (step.code_point && !is_control(*step.code_point)) {
            out += name.substr(pos, step.length);
        } else {
            const auto byte = static_cast<unsigned char>(name[pos]);
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 0x0F];
        }
        pos += step.length;
    }
    return out;
}

[[noreturn]] void refuse(std::string_view member, std::string_view reason)
{
    throw commands::InstallError("Refused ZIP member \"" + shown_name(member) + "\": " + std::string(reason));
}

using text::ascii_lower;

bool starts_with_ascii_ci(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && ascii_lower(s.substr(0, prefix.size())) == ascii_lower(prefix);
}

// The text after the first `count` '/'-separated components, or nothing when there are no more.
std::string_view after_components(std::string_view s, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::size_t slash = s.find('/');
        if (slash == std::string_view::npos) return {};
        s.remove_prefix(slash + 1);
    }
    return s;
}

// Drops what makes a Windows path absolute: "\\?\" and "\\.\" (with "UNC\server\share"),
// "\\server\share", a drive letter. A leading root goes with the empty components later.
std::string without_prefix(std::string_view name)
{
    std::string slashed(name);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string_view rest = slashed;
    if (rest.starts_with("//?/") || rest.starts_with("//./")) {
        rest.remove_prefix(4);
        if (starts_with_ascii_ci(rest, "UNC/")) rest = after_components(rest.substr(4), 2);
    } else if (rest.starts_with("//")) {
        rest = after_components(rest.substr(2), 2);
    }
    const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (rest.size() >= 2 && is_letter(rest[0]) && rest[1] == ':') rest.remove_prefix(2);
    return std::string(rest);
}

// CON, PRN, AUX, NUL, COM0-9, LPT0-9 (also with superscript 1-3) and the console names open a
// device instead of a file on Windows, whatever extension follows.
bool is_device_name(std::string_view component)
{
    std::string_view base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    const std::string lower = ascii_lower(base);
    static constexpr std::array<std::string_view, 6> NAMES = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    if (std::find(NAMES.begin(), NAMES.end(), lower) != NAMES.end()) return true;
    if (!lower.starts_with("com") && !lower.starts_with("lpt")) return false;
    const std::string_view number = std::string_view(lower).substr(3);
    static constexpr std::array<std::string_view, 3> SUPERSCRIPTS = {"\u00B9", "\u00B2", "\u00B3"};
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') ||
           std::find(SUPERSCRIPTS.begin(), SUPERSCRIPTS.end(), number) != SUPERSCRIPTS.end();
}

// The member's path below the destination, one UTF-8 component each; refuses what Windows could
// read as something other than a plain relative file name.
std::vector<std::string> safe_components(std::string_view name)
{
    for (std::size_t pos = 0; pos < name.size();) {
        const text::Utf8Step step = text::next_utf8(name, pos);
        if (!step.code_point) refuse(name, "the name is not valid UTF-8");
        const char32_t c = *step.code_point;
        if (is_control(c)) refuse(name, "the name contains a control character");
        pos += step.length;
    }
    const std::string rest = without_prefix(name);
    if (rest.find(':') != std::string::npos) refuse(name, "the name contains a colon (an alternate data stream)");
    if (const std::size_t bad = rest.find_first_of(FORBIDDEN_CHARACTERS); bad != std::string::npos) {
        refuse(name, std::string("the name contains '") + rest[bad] + "', which Windows does not allow in file names");
    }
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find('/', start), rest.size());
        const std::string_view component = std::string_view(rest).substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == "." || component == "..") continue;
        if (component.back() == '.' || component.back() == ' ') {
            refuse(name, "\"" + std::string(component) + "\" ends with a dot or a space");
        }
        if (is_device_name(component)) {
            refuse(name, "\"" + std::string(component) + "\" is a Windows device name");
        }
        components.emplace_back(component);
    }
    return components;
}

std::string joined(const std::vector<std::string>& components, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) out += '/';
        out += components[i];
    }
    return out;
}

bool lies_inside(const std::filesystem::path& base, const std::filesystem::path& candidate)
{
    std::filesystem::path root = base.lexically_normal();
    if (!root.has_filename() && root.has_relative_path()) root = root.parent_path();
    const std::filesystem::path normal = candidate.lexically_normal();
    const auto root_end = std::mismatch(root.begin(), root.end(), normal.begin(), normal.end()).first;
    return root_end == root.end() &&
           std::distance(root.begin(), root.end()) < std::distance(normal.begin(), normal.end());
}

// Errors name the folder as the operator knows it, not by its long form.
void create_folder(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::create_directory(platform::long_path(path), error);
    if (error) throw std::filesystem::filesystem_error("cannot create directory", path, error);
}

struct Existing {
    std::filesystem::path path;
    bool folder = false;  // a real folder, not a link to one
};

// What the destination holds already, by ASCII-lower-cased relative path, so that clashes are
// found the same way on case-sensitive file systems as on Windows. Walked depth first in the
// order the file system lists each folder; a link or junction is listed, not entered.
std::map<std::string, Existing> existing_entries(const std::filesystem::path& destination)
{
    std::map<std::string, Existing> out;
    std::vector<std::filesystem::path> pending;
    const auto push_entries_of = [&pending](const std::filesystem::path& folder) {
        std::vector<std::filesystem::path> entries = platform::folder_entries(folder);
        std::move(entries.rbegin(), entries.rend(), std::back_inserter(pending));
    };
    push_entries_of(destination);
    while (!pending.empty()) {
        const std::filesystem::path path = std::move(pending.back());
        pending.pop_back();
        const bool folder = platform::entry_kind(path) == platform::EntryKind::folder;
        if (folder) push_entries_of(path);
        const std::u8string relative = path.lexically_relative(destination).generic_u8string();
        out.emplace(ascii_lower(std::string(relative.begin(), relative.end())), Existing{path, folder});
    }
    return out;
}

struct FileJob {
    ZipEntry entry;
    std::filesystem::path target;
};

struct Folder {
    std::filesystem::path target;
    std::string member;  // the first member that needs it, for messages
    std::size_t depth = 0;
};

struct Plan {
    std::vector<FileJob> files;    // largest first
    std::vector<Folder> folders;   // parents before children
};

// One pass over the central directory: every name is checked and placed, and clashes with each
// other or with the destination's contents refused, before anything is written.
Plan plan_extraction(const ZipReader& reader, const std::filesystem::path& destination)
{
    std::map<std::string, Folder> folders;            // by ASCII-lower-cased relative path
    std::map<std::string, std::string> file_members;  // likewise, to the member's name
    Plan plan;

    const auto target_of = [&](const std::string& member, const std::vector<std::string>& components,
                               std::size_t count) {
        std::filesystem::path target = destination;
        for (std::size_t i = 0; i < count; ++i) target /= text::utf8_path(components[i]);
        if (!lies_inside(destination, target)) refuse(member, "its path leaves the destination folder");
        return target;
    };
    const auto add_folders = [&](const std::string& member, const std::vector<std::string>& components,
                                 std::size_t count) {
        for (std::size_t depth = 1; depth <= count; ++depth) {
            const std::string key = ascii_lower(joined(components, depth));
            if (!folders.contains(key)) {
                folders.emplace(key, Folder{target_of(member, components, depth), member, depth});
            }
        }
    };

    const std::uint64_t count = reader.entry_count();
    PackageBudget budget(count);
    for (std::uint64_t index = 0; index < count; ++index) {
        ZipEntry entry = reader.entry(index);
        // Read as code page 437, control bytes would arrive as harmless-looking symbols.
        const auto control_byte = [](char c) { return is_control(static_cast<unsigned char>(c)); };
        if (std::any_of(entry.raw_name.begin(), entry.raw_name.end(), control_byte)) {
            refuse(entry.raw_name, "the name contains a control character");
        }
        if (entry.is_symlink()) refuse(entry.name, "it is a symbolic link");
        const std::vector<std::string> components = safe_components(entry.name);
        if (entry.is_directory()) {
            if (entry.size != 0) refuse(entry.name, "a folder entry that holds data");
            add_folders(entry.name, components, components.size());
            continue;
        }
        if (components.empty()) {
            refuse(entry.name, "no file name is left once drive, root, \".\" and \"..\" are removed");
        }
        budget.add(entry);
        add_folders(entry.name, components, components.size() - 1);
        const std::string key = ascii_lower(joined(components, components.size()));
        if (const auto [it, added] = file_members.emplace(key, entry.name); !added) {
            refuse(entry.name, "member \"" + shown_name(it->second) + "\" has the same path (letter case ignored)");
        }
        std::filesystem::path target = target_of(entry.name, components, components.size());
        plan.files.push_back({std::move(entry), std::move(target)});
    }

    for (const auto& [key, member] : file_members) {
        if (const auto folder = folders.find(key); folder != folders.end()) {
            refuse(member, "member \"" + shown_name(folder->second.member) + "\" needs a folder of the same path");
        }
    }
    const std::map<std::string, Existing> existing = existing_entries(destination);
    for (const auto& [key, folder] : folders) {
        if (const auto found = existing.find(key); found != existing.end() && !found->second.folder) {
            refuse(folder.member, "\"" + text::path_utf8(found->second.path) + "\" exists already and is not a folder");
        }
    }
    for (const auto& [key, member] : file_members) {
        if (const auto found = existing.find(key); found != existing.end()) {
            refuse(member, "\"" + text::path_utf8(found->second.path) + "\" exists already");
        }
    }
    for (auto& [key, folder] : folders) plan.folders.push_back(std::move(folder));
    std::stable_sort(plan.folders.begin(), plan.folders.end(),
                     [](const Folder& a, const Folder& b) { return a.depth < b.depth; });
    std::stable_sort(plan.files.begin(), plan.files.end(),
                     [](const FileJob& a, const FileJob& b) { return a.entry.size > b.entry.size; });
    return plan;
}

void create_folders(const std::vector<Folder>& folders)
{
    for (const Folder& folder : folders) {
        const platform::EntryKind kind = platform::entry_kind(folder.target);
        if (kind == platform::EntryKind::missing) {
            create_folder(folder.target);
        } else if (kind != platform::EntryKind::folder) {
            refuse(folder.member, "\"" + text::path_utf8(folder.target) + "\" exists already and is not a folder");
        }
    }
}

// Workers take the next-largest member from the shared list, each through its own archive handle;
// the first failure stops the others and is kept for the calling thread.
class Extraction {
public:
    Extraction(const std::vector<FileJob>& files, const FileCloser& closer)
        : files_(files), closing_(std::min(CLOSING_THREADS, files.size()), MAX_FILES_CLOSING, closer)
    {
    }

    void run(const ZipReader& reader) noexcept
    {
        try {
            std::vector<char> buffer(READ_BUFFER_SIZE);
            MemberInflater inflater(WHOLE_MEMBER_MEMORY);
            while (!failed_.load(std::memory_order_relaxed)) {
                const std::size_t next = next_.fetch_add(1);
                if (next >= files_.size()) break;
                if (inflater.takes(files_[next].entry)) {
                    extract_whole(reader, files_[next], inflater);
                } else {
                    extract(reader, files_[next], buffer);
                }
            }
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void run_with_own_reader(const std::filesystem::path& archive) noexcept
    {
        try {
            const ZipReader reader(archive);
            run(reader);
        } catch (...) {
            fail(std::current_exception());
        }
    }

    // Waits until every file written is closed, then throws the first failure: a worker's, which
    // may be a close's that it met, else a close's that came after the workers ended.
    void finish()
    {
        std::exception_ptr closing_failure;
        try {
            closing_.finish();
        } catch (...) {
            closing_failure = std::current_exception();
        }
        if (failure_) std::rethrow_exception(failure_);
        if (closing_failure) std::rethrow_exception(closing_failure);
    }

private:
    void extract(const ZipReader& reader, const FileJob& file, std::span<char> buffer)
    {
        ZipMemberReader member = reader.open_member(file.entry);
        platform::NewFile out = create_file(file);
        std::uint64_t written = 0;
        while (const std::size_t got = member.read(buffer)) {
            if (failed_.load(std::memory_order_relaxed)) return;
            written += got;
            if (written > file.entry.size) damaged(reader, file, more_than_declared(file));
            out.write(buffer.first(got));
        }
        if (written != file.entry.size) damaged(reader, file, less_than_declared(file));
        closing_.close_later(std::move(out));
    }

    // The member is inflated and checked before its file is created, so a damaged one leaves none.
    void extract_whole(const ZipReader& reader, const FileJob& file, MemberInflater& inflater)
    {
        const MemberInflater::Result inflated = inflater.inflate(reader, file.entry);
        switch (inflated.outcome) {
        case MemberInflater::Outcome::complete:
            break;
        case MemberInflater::Outcome::too_long:
            damaged(reader, file, more_than_declared(file));
        case MemberInflater::Outcome::too_short:
            damaged(reader, file, less_than_declared(file));
        case MemberInflater::Outcome::bad_crc:
            damaged(reader, file, "its CRC-32 differs from the one it declares");
        case MemberInflater::Outcome::bad_data:
            damaged(reader, file, "its Deflate data is invalid");
        }
        if (failed_.load(std::memory_order_relaxed)) return;
        platform::NewFile out = create_file(file);
        out.write(inflated.bytes);
        closing_.close_later(std::move(out));
    }

    static std::string more_than_declared(const FileJob& file)
    {
        return "it holds more than the " + std::to_string(file.entry.size) + " bytes it declares";
    }

    static std::string less_than_declared(const FileJob& file)
    {
        return "it holds less than the " + std::to_string(file.entry.size) + " bytes it declares";
    }

    // The plan has refused every clash it can see; a file that exists when it is created has a name
    // that only the file system takes as another member's (non-ASCII letter case, short 8.3 names).
    // Creation refuses whatever is there, so two workers cannot both take one name.
    static platform::NewFile create_file(const FileJob& file)
    {
        std::optional<platform::NewFile> out = platform::NewFile::create(file.target);
        if (!out) {
            refuse(file.entry.name, "\"" + text::path_utf8(file.target) +
                                        "\" exists already (the file system takes another member's name as the same)");
        }
        return std::move(*out);
    }

    [[noreturn]] static void damaged(const ZipReader& reader, const FileJob& file, std::string_view why)
    {
        throw ZipError("ZIP member \"" + shown_name(file.entry.name) + "\" of \"" + text::path_utf8(reader.path()) +
                       "\" is damaged: " + std::string(why));
    }

    void fail(std::exception_ptr failure) noexcept
    {
        const std::scoped_lock lock(failure_mutex_);
        if (!failure_) failure_ = std::move(failure);
        failed_.store(true);
    }

    const std::vector<FileJob>& files_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::mutex failure_mutex_;
    std::exception_ptr failure_;
    FileClosePool closing_;  // last: its threads end before the rest goes
};

}  // namespace

void extract_zip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                 const FileCloser& closer)
{
    std::filesystem::create_directories(destination);
    const ZipReader reader(archive);
    const Plan plan = plan_extraction(reader, destination);
    create_folders(plan.folders);

    Extraction extraction(plan.files, closer);
    {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < std::min(WORKER_COUNT, plan.files.size()); ++i) {
            helpers.emplace_back([&extraction, &archive] { extraction.run_with_own_reader(archive); });
        }
        extraction.run(reader);
    }
    extraction.finish();
}

}  // namespace drivers
