#include "identify/reported_text.h"

#include <string>

#include "text/utf8.h"
#include "text/whitespace.h"
#include "text/windows_1252.h"

namespace identify {

namespace {

// An undefined byte stands for itself: a C1 control, dropped below.
char32_t windows_1252(unsigned char byte) { return text::windows_1252_code_point(byte).value_or(byte); }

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
