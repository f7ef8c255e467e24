#pragma once
// Windows-1252, the ANSI code page of western Windows: what 8-bit text from INF files and from
// printers mostly is when it is not UTF-8.

#include <array>
#include <optional>

namespace text {

// The code point a byte stands for; nothing for the five bytes the code page leaves undefined.
constexpr std::optional<char32_t> windows_1252_code_point(unsigned char byte)
{
    // 0x80-0x9F; 0 marks the undefined bytes. Every other byte is the code point of its value.
    constexpr std::array<char32_t, 32> FROM_80_TO_9F = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    if (byte < 0x80 || byte > 0x9F) return byte;
    const char32_t mapped = FROM_80_TO_9F[byte - 0x80];
    if (mapped == 0) return std::nullopt;
    return mapped;
}

}  // namespace text
