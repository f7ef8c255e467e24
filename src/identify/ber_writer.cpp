#include "identify/ber_writer.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

namespace identify::ber {

namespace {

void append_length(std::vector<std::byte>& out, std::size_t length)
{
    if (length < 0x80) {
        out.push_back(static_cast<std::byte>(length));
        return;
    }
    std::vector<std::byte> digits;
    for (std::size_t rest = length; rest != 0; rest >>= 8) digits.insert(digits.begin(), static_cast<std::byte>(rest & 0xFF));
    out.push_back(static_cast<std::byte>(0x80 | digits.size()));
    append(out, digits);
}

void append_base128(std::vector<std::byte>& out, std::uint64_t value)
{
    std::vector<std::byte> groups{static_cast<std::byte>(value & 0x7F)};
    for (value >>= 7; value != 0; value >>= 7) groups.insert(groups.begin(), static_cast<std::byte>(0x80 | (value & 0x7F)));
    append(out, groups);
}

std::vector<std::uint32_t> parse_arcs(std::string_view dotted)
{
    const auto refuse = [&] { return std::invalid_argument("not an object identifier: " + std::string(dotted)); };
    std::vector<std::uint32_t> arcs;
    std::size_t pos = 0;
    while (true) {
        const std::size_t dot = std::min(dotted.find('.', pos), dotted.size());
        const std::string_view arc = dotted.substr(pos, dot - pos);
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(arc.data(), arc.data() + arc.size(), value);
        if (arc.empty() || error != std::errc() || end != arc.data() + arc.size()) throw refuse();
        arcs.push_back(value);
        if (dot == dotted.size()) break;
        pos = dot + 1;
    }
    if (arcs.size() < 2 || arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40)) throw refuse();
    return arcs;
}

}  // namespace

void append(std::vector<std::byte>& out, std::span<const std::byte> more)
{
    out.insert(out.end(), more.begin(), more.end());
}

std::vector<std::byte> tlv(std::byte tag, std::span<const std::byte> contents)
{
    std::vector<std::byte> out{tag};
    append_length(out, contents.size());
    append(out, contents);
    return out;
}

std::vector<std::byte> integer(std::int32_t value)
{
    std::vector<std::byte> contents;
    auto rest = static_cast<std::int64_t>(value);
    // Two's complement, dropping leading bytes that only repeat the sign.
    do {
        contents.insert(contents.begin(), static_cast<std::byte>(rest & 0xFF));
        rest >>= 8;
    } while (!((rest == 0 && (std::to_integer<unsigned>(contents.front()) & 0x80) == 0) ||
               (rest == -1 && (std::to_integer<unsigned>(contents.front()) & 0x80) != 0)));
    return tlv(TAG_INTEGER, contents);
}

std::vector<std::byte> octet_string(std::string_view bytes)
{
    return tlv(TAG_OCTET_STRING, std::as_bytes(std::span(bytes.data(), bytes.size())));
}

std::vector<std::byte> oid(std::string_view dotted)
{
    const std::vector<std::uint32_t> arcs = parse_arcs(dotted);
    std::vector<std::byte> contents;
    append_base128(contents, std::uint64_t{arcs[0]} * 40 + arcs[1]);
    for (std::size_t i = 2; i < arcs.size(); ++i) append_base128(contents, arcs[i]);
    return tlv(TAG_OID, contents);
}

}  // namespace identify::ber
