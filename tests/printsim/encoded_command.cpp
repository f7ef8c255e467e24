#include "encoded_command.h"

#include <algorithm>
#include <vector>

#include "text/utf8.h"

namespace printsim {

namespace {

// Decoded by hand: strictness is the point here, it is a few lines, and printsim links nothing but
// qel_text.
int sextet(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::optional<std::vector<unsigned char>> decode_base64(std::string_view s)
{
    if (s.size() % 4 != 0) return std::nullopt;
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < s.size(); i += 4) {
        const bool last = i + 4 == s.size();
        const int padding = last ? (s[i + 3] == '=') + (s[i + 2] == '=' && s[i + 3] == '=') : 0;
        unsigned value = 0;
        for (int k = 0; k < 4 - padding; ++k) {
            const int v = sextet(s[i + static_cast<std::size_t>(k)]);
            if (v < 0) return std::nullopt;
            value = (value << 6) | static_cast<unsigned>(v);
        }
        value <<= 6 * padding;
        // Bits that no output byte takes must be zero, or two texts would give the same bytes.
        if ((padding == 1 && (value & 0xFF) != 0) || (padding == 2 && (value & 0xFFFF) != 0)) return std::nullopt;
        out.push_back(static_cast<unsigned char>(value >> 16));
        if (padding < 2) out.push_back(static_cast<unsigned char>(value >> 8));
        if (padding < 1) out.push_back(static_cast<unsigned char>(value));
    }
    return out;
}

}  // namespace

std::string encode_base64(std::string_view bytes)
{
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned value = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            value = (value << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? ALPHABET[(value >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

std::string encode_encoded_command(std::string_view script)
{
    std::string bytes;
    for (const char16_t unit : text::to_utf16(script)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return encode_base64(bytes);
}

std::optional<std::string> decode_base64_utf8(std::string_view base64)
{
    const auto bytes = decode_base64(base64);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> decode_encoded_command(std::string_view base64)
{
    const auto bytes = decode_base64(base64);
    if (!bytes || bytes->size() % 2 != 0) return std::nullopt;
    std::u16string units;
    for (std::size_t i = 0; i < bytes->size(); i += 2) {
        units.push_back(static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8)));
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return std::nullopt;
        }
    }
    return text::from_utf16(units);
}

}  // namespace printsim
