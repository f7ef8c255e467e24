#include "identify/reported_text.h"

#include <array>
#include <string>

#include "text/utf8.h"
#include "text/whitespace.h"

namespace identify {

namespace {

// Windows-1252 at 0x80-0x9F; 0 where the code page defines nothing (the byte then stands for
// itself, a C1 control that is dropped below).
constexpr std::array<char32_t, 32> WINDOWS_1252_80_TO_9F = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char32_t windows_1252(unsigned char byte)
{
    if (byte < 0x80 || byte > 0x9F) return byte;
    const char32_t mapped = WINDOWS_1252_80_TO_9F[byte - 0x80];
    return mapped != 0 ? mapped : byte;
}

bool is_valid_utf8(std::string_view raw)
{
    for (std::size_t pos = 0; pos < raw.size();) {
        const text::Utf8Step step = text::next_utf8(raw, pos);
        if (!step.code_point) return false;
        pos += step.length;
    }
    return true;
}

std::u32string decoded(std::string_view raw)
{
    if (is_valid_utf8(raw)) return text::to_u32(raw);
    std::u32string out;
    out.reserve(raw.size());
    for (const char c : raw) out.push_back(windows_1252(static_cast<unsigned char>(c)));
    return out;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string reported_text(std::string_view raw)
{
    std::string out;
    std::size_t kept = 0;
    bool blank_pending = false;
    for (const char32_t c : decoded(raw)) {
        if (kept == MAX_REPORTED_TEXT) break;
        if (text::is_unicode_space(c)) {
            blank_pending = kept != 0;
            continue;
        }
        if (is_control(c)) continue;
        if (blank_pending) {
            // A blank with no room for what follows it would end the text.
            if (kept + 2 > MAX_REPORTED_TEXT) break;
            out += ' ';
            ++kept;
            blank_pending = false;
        }
        text::append_utf8(out, c);
        ++kept;
    }
    return out;
}

}  // namespace identify
