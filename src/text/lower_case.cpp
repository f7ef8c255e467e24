#include "text/lower_case.h"

#include "text/utf8.h"

namespace text {
namespace {

// One-to-one mappings of the Unicode case tables for the blocks named in the header; a full
// Unicode case library would be a new dependency for one search box.
char32_t lower_code_point(char32_t c)
{
    if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return U'i';
        if (c == 0x178) return 0xFF;
        const bool pairs_from_even = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool pairs_from_odd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if ((pairs_from_even && c % 2 == 0) || (pairs_from_odd && c % 2 == 1)) return c + 1;
        return c;
    }
    if (c >= 0x370 && c <= 0x3FF) {
        if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
        if (c == 0x386) return 0x3AC;
        if (c >= 0x388 && c <= 0x38A) return c + 0x25;
        if (c == 0x38C) return 0x3CC;
        if (c == 0x38E || c == 0x38F) return c + 0x3F;
        return c;
    }
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
    return c;
}

}  // namespace

std::string to_lower(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const text::Utf8Step step = text::next_utf8(utf8, pos);
        if (step.code_point) text::append_utf8(out, lower_code_point(*step.code_point));
        else out += utf8[pos];
        pos += step.length;
    }
    return out;
}

}  // namespace text
