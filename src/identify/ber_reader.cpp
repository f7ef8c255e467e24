#include "identify/ber_reader.h"

#include <string_view>

#include "identify/decode_error.h"

namespace identify::ber {

namespace {

unsigned value_of(std::byte b) { return std::to_integer<unsigned>(b); }

// Long-form lengths up to four bytes: more than any datagram holds, and agents that always write
// the long form (even for short contents) are still read.
constexpr std::size_t MAX_LENGTH_BYTES = 4;

}  // namespace

Element Reader::next()
{
    if (rest_.size() < 2) throw DecodeError("BER element cut short");
    const std::byte tag = rest_[0];
    if ((value_of(tag) & 0x1F) == 0x1F) throw DecodeError("BER multi-byte tag");
    const unsigned first = value_of(rest_[1]);
    std::size_t header = 2;
    std::size_t length = first;
    if (first == 0x80) throw DecodeError("BER indefinite length");
    if (first > 0x80) {
        const std::size_t count = first & 0x7F;
        if (count > MAX_LENGTH_BYTES) throw DecodeError("BER length too long");
        if (rest_.size() < 2 + count) throw DecodeError("BER length cut short");
        length = 0;
        for (std::size_t i = 0; i < count; ++i) length = (length << 8) | value_of(rest_[2 + i]);
        header += count;
    }
    if (length > rest_.size() - header) throw DecodeError("BER length beyond the data");
    const Element element{tag, rest_.subspan(header, length)};
    rest_ = rest_.subspan(header + length);
    return element;
}

std::span<const std::byte> Reader::expect(std::byte tag, const char* what)
{
    const Element element = next();
    if (element.tag != tag) throw DecodeError(std::string("unexpected BER tag for ") + what);
    return element.contents;
}

void Reader::expect_end(const char* what) const
{
    if (!at_end()) throw DecodeError(std::string("bytes after ") + what);
}

bool is_constructed(std::byte tag) { return (value_of(tag) & 0x20) != 0; }

std::int32_t to_int32(std::span<const std::byte> contents, const char* what)
{
    if (contents.empty()) throw DecodeError(std::string("empty INTEGER for ") + what);
    // Sign-extend, then take bytes while the value stays within 64 bits; the range check decides.
    if (contents.size() > 8) throw DecodeError(std::string("INTEGER too large for ") + what);
    std::int64_t value = (value_of(contents[0]) & 0x80) != 0 ? -1 : 0;
    for (const std::byte b : contents) value = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << 8) | value_of(b);
    if (value < INT32_MIN || value > INT32_MAX) throw DecodeError(std::string("INTEGER too large for ") + what);
    return static_cast<std::int32_t>(value);
}

std::string to_dotted_oid(std::span<const std::byte> contents)
{
    if (contents.empty()) throw DecodeError("empty OBJECT IDENTIFIER");
    std::string dotted;
    std::uint64_t arc = 0;
    bool first = true;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const unsigned b = value_of(contents[i]);
        if (arc == 0 && b == 0x80) throw DecodeError("OBJECT IDENTIFIER arc with a leading zero group");
        arc = (arc << 7) | (b & 0x7F);
        if (arc > UINT32_MAX + std::uint64_t{80}) throw DecodeError("OBJECT IDENTIFIER arc too large");
        if ((b & 0x80) != 0) continue;
        if (first) {
            const std::uint64_t top = arc < 40 ? 0 : arc < 80 ? 1 : 2;
            dotted += std::to_string(top) + "." + std::to_string(arc - top * 40);
            first = false;
        } else {
            if (arc > UINT32_MAX) throw DecodeError("OBJECT IDENTIFIER arc too large");
            dotted += "." + std::to_string(arc);
        }
        arc = 0;
    }
    if ((value_of(contents.back()) & 0x80) != 0) throw DecodeError("OBJECT IDENTIFIER cut short");
    return dotted;
}

}  // namespace identify::ber
