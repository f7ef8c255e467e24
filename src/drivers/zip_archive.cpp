#include "drivers/zip_archive.h"

#include <zip.h>

#include <set>
#include <system_error>
#include <utility>

#include "drivers/deflated_file_source.h"
#include "platform/platform.h"
#include "text/path_text.h"

namespace drivers {

namespace {

constexpr std::uint32_t UNIX_FILE_TYPE_MASK = 0170000;
constexpr std::uint32_t UNIX_SYMLINK = 0120000;
// Below this, splitting a file into chunks for two threads gains less than the threads cost.
constexpr std::uintmax_t PARALLEL_DEFLATE_MIN_SIZE = 4u << 20;

std::string in_quotes(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

std::string quoted_path(const std::filesystem::path& path)
{
    return in_quotes(text::path_utf8(path));
}

std::string error_text(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    return message;
}

std::string error_text(zip_error_t* error)
{
    return zip_error_strerror(error);
}

// The name libzip opens a file by: UTF-8, which libzip turns into UTF-16 on Windows, of the long
// form, which it hands to the system as it is, so that the path may pass 260 characters.
std::string libzip_file_name(const std::filesystem::path& file)
{
    return text::path_utf8(platform::long_path(file));
}

// The source `make` creates, given libzip's error to fill; a failure is ZipError(context + why).
template <typename Make>
ZipSource new_source(const std::string& context, Make make)
{
    zip_error_t error;
    zip_error_init(&error);
    ZipSource source(make(&error));
    const std::string message = source ? std::string() : error_text(&error);
    zip_error_fini(&error);
    if (!source) throw ZipError(context + message);
    return source;
}

// libzip's consistency check refuses two central-directory entries of one name as "File already
// exists", which reads like a fault of the operator's disk; opened without the check, the archive
// tells which name it is. Empty when no duplicate is found.
std::string duplicate_entry_name(const std::filesystem::path& archive)
{
    zip_t* const opened = zip_open(libzip_file_name(archive).c_str(), ZIP_RDONLY, nullptr);
    if (opened == nullptr) return {};
    const std::unique_ptr<zip_t, decltype(&zip_discard)> owned(opened, zip_discard);
    std::set<std::string> seen;
    const zip_int64_t count = zip_get_num_entries(opened, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* const name = zip_get_name(opened, static_cast<zip_uint64_t>(index), 0);
        if (name != nullptr && !seen.emplace(name).second) return name;
    }
    return {};
}

}  // namespace

bool ZipEntry::is_directory() const
{
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

bool ZipEntry::is_symlink() const
{
    // Only Unix-style hosts fill the high half, but the file type bits mean nothing else anywhere,
    // so they are honoured whatever host is named.
    return ((external_attributes >> 16) & UNIX_FILE_TYPE_MASK) == UNIX_SYMLINK;
}

// ---- ZipMemberReader

void ZipMemberReader::FileCloser::operator()(zip_file* file) const
{
    zip_fclose(file);
}

ZipMemberReader::ZipMemberReader(std::unique_ptr<zip_file, FileCloser> file, std::string context)
    : file_(std::move(file)), context_(std::move(context))
{
}

ZipMemberReader::ZipMemberReader(ZipMemberReader&&) noexcept = default;
ZipMemberReader& ZipMemberReader::operator=(ZipMemberReader&&) noexcept = default;
ZipMemberReader::~ZipMemberReader() = default;

std::size_t ZipMemberReader::read(std::span<char> buffer)
{
    const zip_int64_t got = zip_fread(file_.get(), buffer.data(), buffer.size());
    if (got < 0) throw ZipError("Cannot read " + context_ + ": " + zip_file_strerror(file_.get()));
    return static_cast<std::size_t>(got);
}

// ---- ZipReader

void ZipReader::ArchiveDiscarder::operator()(zip* archive) const
{
    zip_discard(archive);
}

ZipReader::ZipReader(const std::filesystem::path& archive) : path_(archive)
{
    int code = 0;
    zip_t* const opened = zip_open(libzip_file_name(archive).c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &code);
    if (opened == nullptr) {
        std::string reason = error_text(code);
        if (code == ZIP_ER_EXISTS) {
            if (const std::string name = duplicate_entry_name(archive); !name.empty()) {
                reason = "the package holds two entries named " + in_quotes(name);
            }
        }
        throw ZipError("Cannot open ZIP archive " + quoted_path(archive) + ": " + reason);
    }
    archive_.reset(opened);
}

ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

std::uint64_t ZipReader::entry_count() const
{
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    if (count < 0) throw ZipError("Cannot count the members of ZIP archive " + quoted_path(path_));
    return static_cast<std::uint64_t>(count);
}

ZipEntry ZipReader::entry(std::uint64_t index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    zip_uint8_t host = 0;
    zip_uint32_t attributes = 0;
    const char* const raw_name = zip_get_name(archive_.get(), index, ZIP_FL_ENC_RAW);
    if (raw_name == nullptr || zip_stat_index(archive_.get(), index, 0, &st) < 0 ||
        zip_file_get_external_attributes(archive_.get(), index, 0, &host, &attributes) < 0) {
        throw ZipError("Cannot read member " + std::to_string(index) + " of ZIP archive " + quoted_path(path_) +
                       ": " + zip_strerror(archive_.get()));
    }
    ZipEntry entry;
    entry.index = index;
    if ((st.valid & ZIP_STAT_NAME) != 0 && st.name != nullptr) entry.name = st.name;
    entry.raw_name = raw_name;
    if ((st.valid & ZIP_STAT_SIZE) != 0) entry.size = st.size;
    if ((st.valid & ZIP_STAT_COMP_SIZE) != 0) entry.compressed_size = st.comp_size;
    if ((st.valid & ZIP_STAT_COMP_METHOD) != 0) entry.compression_method = st.comp_method;
    if ((st.valid & ZIP_STAT_MTIME) != 0) entry.mtime = st.mtime;
    if ((st.valid & ZIP_STAT_CRC) != 0) entry.crc = st.crc;
    entry.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE;
    entry.host_system = host;
    entry.external_attributes = attributes;
    return entry;
}

ZipMemberReader ZipReader::open_member(const ZipEntry& entry) const
{
    std::string context = "ZIP member " + in_quotes(entry.name) + " of " + quoted_path(path_);
    zip_file_t* const file = zip_fopen_index(archive_.get(), entry.index, 0);
    if (file == nullptr) throw ZipError("Cannot open " + context + ": " + zip_strerror(archive_.get()));
    return ZipMemberReader(std::unique_ptr<zip_file, ZipMemberReader::FileCloser>(file), std::move(context));
}

ZipMemberReader ZipReader::open_compressed(const ZipEntry& entry) const
{
    std::string context = "ZIP member " + in_quotes(entry.name) + " of " + quoted_path(path_);
    zip_file_t* const file = zip_fopen_index(archive_.get(), entry.index, ZIP_FL_COMPRESSED);
    if (file == nullptr) throw ZipError("Cannot open " + context + ": " + zip_strerror(archive_.get()));
    return ZipMemberReader(std::unique_ptr<zip_file, ZipMemberReader::FileCloser>(file), std::move(context));
}

// ---- ZipWriter

void ZipWriter::ArchiveDiscarder::operator()(zip* archive) const
{
    zip_discard(archive);
}

ZipWriter::ZipWriter(const std::filesystem::path& archive) : path_(archive)
{
    int code = 0;
    zip_t* const opened = zip_open(libzip_file_name(archive).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (opened == nullptr) {
        throw ZipError("Cannot create ZIP archive " + quoted_path(archive) + ": " + error_text(code));
    }
    archive_.reset(opened);
}

ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;
ZipWriter::~ZipWriter() = default;

void ZipWriter::add_file(std::string_view member_name, const std::filesystem::path& source)
{
    require_open();
    const std::string name(member_name);
    const std::string context = "Cannot add " + quoted_path(source) + " as member " + in_quotes(name) +
                                " to ZIP archive " + quoted_path(path_) + ": ";
    // The file's size and time come from libzip's source, which found them by the name it was
    // given; std::filesystem would ask the C runtime, which (built with MinGW) takes neither that
    // long form nor the usual one beyond 260 characters.
    ZipSource file = new_source(context, [&source](zip_error_t* error) {
        return zip_source_file_create(libzip_file_name(source).c_str(), 0, -1, error);
    });
    zip_stat_t facts;
    if (zip_source_stat(file.get(), &facts) < 0) {
        throw ZipError(context + zip_error_strerror(zip_source_error(file.get())));
    }
    const bool parallel = (facts.valid & ZIP_STAT_SIZE) != 0 && facts.size >= PARALLEL_DEFLATE_MIN_SIZE;
    ZipSource data = parallel ? new_source(context, [&source, &file](zip_error_t* error) {
        return deflated_file_source(source, std::move(file), error);
    }) : std::move(file);

    const zip_int64_t index = zip_file_add(archive_.get(), name.c_str(), data.get(), ZIP_FL_ENC_UTF_8);
    if (index < 0) throw ZipError(context + zip_strerror(archive_.get()));
    static_cast<void>(data.release());  // zip_file_add took it over
    const auto member = static_cast<zip_uint64_t>(index);
    // A source that delivers Deflate data itself is copied as it is (libzip compresses only what
    // arrives in another method than the member's).
    if (zip_set_file_compression(archive_.get(), member, ZIP_CM_DEFLATE, 0) < 0 ||
        zip_file_set_mtime(archive_.get(), member, facts.mtime, 0) < 0) {
        throw ZipError(context + zip_strerror(archive_.get()));
    }
}

void ZipWriter::close()
{
    require_open();
    if (zip_close(archive_.get()) < 0) {
        throw ZipError("Cannot write ZIP archive " + quoted_path(path_) + ": " + zip_strerror(archive_.get()));
    }
    static_cast<void>(archive_.release());  // zip_close freed it
}

void ZipWriter::require_open() const
{
    if (!archive_) throw ZipError("ZIP archive " + quoted_path(path_) + " was already closed");
}

}  // namespace drivers
