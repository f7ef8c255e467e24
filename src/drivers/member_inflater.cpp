// Reads a member's stored bytes raw through libzip and inflates them with libdeflate into exactly
// the declared size, then checks length and CRC-32 itself; see member_inflater.h for why.
#include "drivers/member_inflater.h"

#include <libdeflate.h>

#include <algorithm>
#include <new>

namespace drivers {

namespace {

constexpr std::int32_t DEFLATE = 8;

}  // namespace

void MemberInflater::DecompressorFreer::operator()(libdeflate_decompressor* decompressor) const
{
    libdeflate_free_decompressor(decompressor);
}

char* MemberInflater::Buffer::reserve(std::size_t size)
{
    // At least one byte, so that an empty member still has a buffer to point at.
    if (size > capacity || !data) {
        capacity = std::max<std::size_t>(size, 1);
        data = std::make_unique_for_overwrite<char[]>(capacity);
    }
    return data.get();
}

MemberInflater::MemberInflater(std::size_t memory_limit)
    : memory_limit_(memory_limit), decompressor_(libdeflate_alloc_decompressor())
{
    if (!decompressor_) throw std::bad_alloc();
}

MemberInflater::~MemberInflater() = default;

bool MemberInflater::takes(const ZipEntry& entry) const
{
    return entry.compression_method == DEFLATE && !entry.encrypted && entry.compressed_size <= memory_limit_ &&
           entry.size <= memory_limit_ - entry.compressed_size;
}

MemberInflater::Result MemberInflater::inflate(const ZipReader& reader, const ZipEntry& entry)
{
    const auto compressed_size = static_cast<std::size_t>(entry.compressed_size);
    const auto size = static_cast<std::size_t>(entry.size);
    // Both buffers are let go before either grows, so that old and new never add up past the limit.
    if (compressed_size > compressed_.capacity || size > inflated_.capacity) {
        compressed_ = Buffer{};
        inflated_ = Buffer{};
    }
    char* const in = compressed_.reserve(compressed_size);
    char* const out = inflated_.reserve(size);

    ZipMemberReader stored = reader.open_compressed(entry);
    std::size_t got = 0;
    while (got < compressed_size) {
        const std::size_t n = stored.read(std::span(in + got, compressed_size - got));
        if (n == 0) break;
        got += n;
    }
    // libzip delivers exactly the declared compressed size or fails with its own error.
    if (got != compressed_size) return {Outcome::bad_data, {}};

    std::size_t produced = 0;
    const libdeflate_result result =
        libdeflate_deflate_decompress_ex(decompressor_.get(), in, compressed_size, out, size, nullptr, &produced);
    switch (result) {
    case LIBDEFLATE_SUCCESS:
        break;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
        return {Outcome::too_long, {}};
    default:
        return {Outcome::bad_data, {}};
    }
    if (produced != size) return {Outcome::too_short, {}};
    if (libdeflate_crc32(0, out, size) != entry.crc) return {Outcome::bad_crc, {}};
    return {Outcome::complete, std::span<const char>(out, size)};
}

}  // namespace drivers
