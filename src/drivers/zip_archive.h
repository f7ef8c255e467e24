#pragma once
// ZIP archives through libzip, for the driver package (reading) and the support file (writing).
// Every libzip handle is owned here; failures become ZipError naming the archive and the member.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

struct zip;
struct zip_file;

namespace drivers {

// A failure reported by libzip: its text, with the archive's path and the member's name.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the central directory says about one member.
struct ZipEntry {
    std::uint64_t index = 0;
    std::string name;      // UTF-8; names stored without the UTF-8 flag are read as code page 437
    std::string raw_name;  // the bytes as stored (code page 437 shows control bytes as symbols)
    std::uint64_t size = 0;  // declared uncompressed size
    std::uint64_t compressed_size = 0;
    std::int32_t compression_method = 0;  // ZIP method number: 0 stored, 8 Deflate
    std::uint32_t crc = 0;                // CRC-32 of the uncompressed bytes, as declared
    bool encrypted = false;
    std::time_t mtime = 0;
    std::uint8_t host_system = 0;  // high byte of "version made by": 0 MS-DOS, 3 Unix, ...
    std::uint32_t external_attributes = 0;  // Unix hosts keep the file mode in the high 16 bits

    // A name that ends in a slash (or a backslash, as some Windows tools write it).
    bool is_directory() const;
    // The Unix file type in the external attributes says symbolic link.
    bool is_symlink() const;
};

// The decompressed bytes of one member, read in pieces. Reaching the end (read gives 0) is when
// libzip checks the CRC and the length, so a caller must read until then. Must not outlive the
// ZipReader that opened it.
class ZipMemberReader {
public:
    ZipMemberReader(const ZipMemberReader&) = delete;
    ZipMemberReader& operator=(const ZipMemberReader&) = delete;
    ZipMemberReader(ZipMemberReader&&) noexcept;
    ZipMemberReader& operator=(ZipMemberReader&&) noexcept;
    ~ZipMemberReader();

    // Fills at most buffer.size() bytes; 0 means the member is complete and verified.
    std::size_t read(std::span<char> buffer);

private:
    friend class ZipReader;
    struct FileCloser {
        void operator()(zip_file* file) const;
    };
    ZipMemberReader(std::unique_ptr<zip_file, FileCloser> file, std::string context);

    std::unique_ptr<zip_file, FileCloser> file_;
    std::string context_;  // "member "a/b" of "archive"", for messages
};

// An archive opened read-only, its central directory checked against the local headers.
// One handle serves one thread at a time; threads that read in parallel open their own.
class ZipReader {
public:
    explicit ZipReader(const std::filesystem::path& archive);
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;
    ~ZipReader();

    const std::filesystem::path& path() const { return path_; }
    std::uint64_t entry_count() const;
    ZipEntry entry(std::uint64_t index) const;
    ZipMemberReader open_member(const ZipEntry& entry) const;
    // The member's data as stored (still compressed), exactly compressed_size bytes; nothing is
    // checked, so the caller must check the CRC and the size of what it decompresses.
    ZipMemberReader open_compressed(const ZipEntry& entry) const;

private:
    struct ArchiveDiscarder {
        void operator()(zip* archive) const;
    };
    std::filesystem::path path_;
    std::unique_ptr<zip, ArchiveDiscarder> archive_;
};

// A new archive, replacing any file of that name. libzip reads the member files and writes the
// archive only in close(); an archive destroyed without close() leaves the old file untouched.
// An archive closed without members is not written at all (libzip removes an existing file).
class ZipWriter {
public:
    explicit ZipWriter(const std::filesystem::path& archive);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ZipWriter(ZipWriter&&) noexcept;
    ZipWriter& operator=(ZipWriter&&) noexcept;
    ~ZipWriter();

    // Adds the file as a Deflate member carrying the file's modification time. A large file is
    // deflated in chunks on two threads into one stream; a small one by libzip. member_name is
    // UTF-8 with forward slashes ("logs/run.log"); the file must stay until close().
    void add_file(std::string_view member_name, const std::filesystem::path& source);

    // Compresses and writes everything; on failure the archive is discarded and ZipError thrown.
    void close();

private:
    struct ArchiveDiscarder {
        void operator()(zip* archive) const;
    };
    void require_open() const;

    std::filesystem::path path_;
    std::unique_ptr<zip, ArchiveDiscarder> archive_;
};

}  // namespace drivers
