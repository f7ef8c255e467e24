#pragma once
// What the fuzz targets share: an oracle that fails stops the run (libFuzzer keeps the input as a
// finding), and checks written apart from the program's own code so that they can disagree with it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {})
{
    std::fprintf(stderr, "oracle failed: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline void expect(bool holds, std::string_view what, std::string_view detail = {})
{
    if (!holds) fail(what, detail);
}

// Well-formed UTF-8 by the table of RFC 3629, section 4.
inline bool is_valid_utf8(std::string_view s)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto in = [](unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = byte(i);
        std::size_t length = 0;
        unsigned lo = 0x80;
        unsigned hi = 0xBF;
        if (b < 0x80) length = 1;
        else if (in(b, 0xC2, 0xDF)) length = 2;
        else if (b == 0xE0) length = 3, lo = 0xA0;
        else if (in(b, 0xE1, 0xEC) || in(b, 0xEE, 0xEF)) length = 3;
        else if (b == 0xED) length = 3, hi = 0x9F;
        else if (b == 0xF0) length = 4, lo = 0x90;
        else if (in(b, 0xF1, 0xF3)) length = 4;
        else if (b == 0xF4) length = 4, hi = 0x8F;
        else return false;
        if (i + length > s.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (!in(byte(i + k), k == 1 ? lo : 0x80, k == 1 ? hi : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

// Bytes as \xNN for messages.
inline std::string shown(std::string_view s)
{
    static constexpr std::string_view HEX = "0123456789ABCDEF";
    std::string out;
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += HEX[b >> 4];
            out += HEX[b & 0x0F];
        }
    }
    return out;
}

}  // namespace fuzz
