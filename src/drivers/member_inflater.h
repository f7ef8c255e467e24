#pragma once
// Inflates a Deflate member of a ZIP archive whole, in memory, with libdeflate: several times
// faster than zlib's streaming inflate, which was most of the extraction's time. The member's
// stored data and its decompressed bytes are held at once, in buffers kept from member to member
// (fresh memory for each of 1,400 members would cost a page fault per 4 KiB), so an inflater takes
// only members whose two sizes together stay within its memory limit; others are for a streaming
// reader. It checks what libzip's streaming reader checks (length, CRC-32), since reading the
// stored data raw bypasses libzip's checks.

#include <cstddef>
#include <memory>
#include <span>

#include "drivers/zip_archive.h"

struct libdeflate_decompressor;

namespace drivers {

// What the extraction gives each of its two workers' inflaters: members whose stored and inflated
// sizes fit together are inflated whole, larger ones stream through zlib. The two workers' buffers
// then stay below 64 MB whatever the package holds.
inline constexpr std::size_t WHOLE_MEMBER_MEMORY = 24u << 20;

class MemberInflater {
public:
    enum class Outcome { complete, too_long, too_short, bad_crc, bad_data };

    struct Result {
        Outcome outcome = Outcome::complete;
        std::span<const char> bytes;  // valid until the next inflate(); complete and checked only then
    };

    explicit MemberInflater(std::size_t memory_limit);
    MemberInflater(const MemberInflater&) = delete;
    MemberInflater& operator=(const MemberInflater&) = delete;
    ~MemberInflater();

    // Deflate, not encrypted, and small enough by the sizes it declares.
    bool takes(const ZipEntry& entry) const;

    // Reads the member's stored data through `reader` and inflates it into exactly the declared
    // size; the outcome says whether the data ran longer or shorter, failed the declared CRC-32 or
    // is not valid Deflate. A failure to read throws ZipError.
    Result inflate(const ZipReader& reader, const ZipEntry& entry);

private:
    struct DecompressorFreer {
        void operator()(libdeflate_decompressor* decompressor) const;
    };
    struct Buffer {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
        char* reserve(std::size_t size);
    };

    std::size_t memory_limit_;
    std::unique_ptr<libdeflate_decompressor, DecompressorFreer> decompressor_;
    Buffer compressed_;
    Buffer inflated_;
};

}  // namespace drivers
