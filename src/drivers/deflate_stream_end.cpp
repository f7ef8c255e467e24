// Finding a stream's last block takes decoding every block before it; zlib's inflate does that
// walk (Z_BLOCK) at about a tenth of the cost of compressing. Stored blocks are written directly.
#include "drivers/deflate_stream_end.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace drivers {

namespace {

class RawInflater {
public:
    RawInflater()
    {
        if (inflateInit2(&stream_, -15) != Z_OK) throw std::runtime_error("Cannot start Deflate decompression");
    }
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;
    ~RawInflater() { inflateEnd(&stream_); }

    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
};

}  // namespace

// The last block's header can only be found by decoding every block before it. zlib's inflate
// stops at each block boundary and tells the bit it is at (Z_BLOCK), which spares us a decoder.
void leave_stream_open(std::string& stream)
{
    if (stream.size() > UINT_MAX) throw std::runtime_error("A Deflate stream to join is too large");
    RawInflater inflater;
    z_stream& z = inflater.stream();
    auto* const bytes = reinterpret_cast<Bytef*>(stream.data());
    z.next_in = bytes;
    z.avail_in = static_cast<uInt>(stream.size());
    std::array<Bytef, 1u << 16> sink{};
    std::uint64_t block_start = 0;  // bit position of the header of the block being decoded
    std::uint64_t end = 0;
    for (;;) {
        z.next_out = sink.data();
        z.avail_out = static_cast<uInt>(sink.size());
        if (inflate(&z, Z_BLOCK) != Z_OK) throw std::runtime_error("A Deflate stream to join is damaged or cut short");
        const bool at_block_boundary = (z.data_type & 128) != 0;
        if (!at_block_boundary) continue;
        // data_type's low bits: those of the last byte read that belong to the next block.
        const std::uint64_t bit = static_cast<std::uint64_t>(z.next_in - bytes) * 8 - (z.data_type & 7);
        const bool final_block_done = (z.data_type & 64) != 0;
        if (!final_block_done) {
            block_start = bit;
            continue;
        }
        end = bit;
        break;
    }
    // The final mark is the first bit of a block's header; Deflate fills bytes from the low bit up.
    bytes[block_start / 8] = static_cast<Bytef>(bytes[block_start / 8] & ~(1u << (block_start % 8)));
    stream.resize(static_cast<std::size_t>((end + 7) / 8));
    const unsigned used_bits = static_cast<unsigned>(end % 8);
    if (used_bits != 0) {
        const auto last = static_cast<unsigned char>(stream.back());
        stream.back() = static_cast<char>(last & ((1u << used_bits) - 1));
    }
    // An empty stored block: a three-bit header of zeros, zeros to the byte's end, then LEN 0 and
    // NLEN 0xFFFF. The header fits into the last byte's free bits when three are free.
    if (used_bits == 0 || used_bits > 5) stream.push_back('\0');
    stream.append("\x00\x00\xFF\xFF", 4);
}

void append_stored_blocks(std::string& out, std::span<const char> data, bool final)
{
    constexpr std::size_t MAX_BLOCK = 0xFFFF;
    out.reserve(out.size() + data.size() + 5 * (data.size() / MAX_BLOCK + 1));
    do {
        const std::size_t size = std::min(data.size(), MAX_BLOCK);
        const bool last = final && size == data.size();
        // The header's three bits (final mark, type 00) padded to the byte, then LEN and NLEN,
        // little-endian.
        const auto length = static_cast<std::uint16_t>(size);
        const auto complement = static_cast<std::uint16_t>(~length);
        const std::array<char, 5> header{static_cast<char>(last ? 1 : 0),          static_cast<char>(length & 0xFF),
                                         static_cast<char>(length >> 8),           static_cast<char>(complement & 0xFF),
                                         static_cast<char>(complement >> 8)};
        out.append(header.data(), header.size());
        out.append(data.data(), size);
        data = data.subspan(size);
    } while (!data.empty());
}

}  // namespace drivers
