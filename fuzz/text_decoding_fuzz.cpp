// The text decoding of INF files and registry templates, against decoders written here from the
// encodings' definitions: the first that accepts all the bytes decides, and each sees all of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "drivers/text_decoding.h"
#include "fuzz_checks.h"

namespace {

using Text = std::optional<std::string>;

void put(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

Text utf8(std::string_view b)
{
    if (b.starts_with("\xEF\xBB\xBF")) b.remove_prefix(3);
    if (!fuzz::is_valid_utf8(b)) return std::nullopt;
    return std::string(b);
}

Text utf16(std::string_view b, bool big_endian)
{
    if (b.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < b.size(); i += 2) {
        const auto unit_at = [&](std::size_t at) -> char32_t {
            const auto lo = static_cast<unsigned char>(b[at + (big_endian ? 1 : 0)]);
            const auto hi = static_cast<unsigned char>(b[at + (big_endian ? 0 : 1)]);
            return static_cast<char32_t>(hi << 8 | lo);
        };
        const char32_t unit = unit_at(i);
        if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 2 >= b.size()) return std::nullopt;
            const char32_t low = unit_at(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            put(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
        } else {
            put(out, unit);
        }
    }
    return out;
}

Text utf16_with_mark(std::string_view b)
{
    if (b.empty()) return std::string();
    if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") return utf16(b.substr(2), false);
    if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") return utf16(b.substr(2), true);
    return std::nullopt;
}

// The code page's published table at 0x80-0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned.
Text windows_1252(std::string_view b)
{
    static constexpr std::array<char32_t, 32> HIGH = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    std::string out;
    for (const char c : b) {
        const auto byte = static_cast<unsigned char>(c);
        const bool high = byte >= 0x80 && byte <= 0x9F;
        if (high && HIGH[byte - 0x80] == 0) return std::nullopt;
        put(out, high ? HIGH[byte - 0x80] : byte);
    }
    return out;
}

std::string latin1(std::string_view b)
{
    std::string out;
    for (const char c : b) put(out, static_cast<unsigned char>(c));
    return out;
}

std::string with_lf_line_ends(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r') {
            out += s[i];
            continue;
        }
        out += '\n';
        if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    }
    return out;
}

std::string expected(std::string_view bytes)
{
    if (Text t = utf8(bytes)) return with_lf_line_ends(*t);
    if (Text t = utf16_with_mark(bytes)) return with_lf_line_ends(*t);
    if (Text t = utf16(bytes, false)) return with_lf_line_ends(*t);
    if (Text t = windows_1252(bytes)) return with_lf_line_ends(*t);
    return with_lf_line_ends(latin1(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string decoded = drivers::decode_with_fallbacks(bytes);
    fuzz::expect(fuzz::is_valid_utf8(decoded), "decoded text is not valid UTF-8", fuzz::shown(decoded));
    fuzz::expect(decoded.find('\r') == std::string::npos, "a CR is left in the decoded text");
    fuzz::expect(decoded == expected(bytes), "the first decoder that accepts every byte did not decide",
                 fuzz::shown(decoded) + " vs " + fuzz::shown(expected(bytes)));
    return 0;
}
