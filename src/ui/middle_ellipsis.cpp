#include "ui/middle_ellipsis.h"

#include <cstddef>
#include <string>

#include "text/utf8.h"
#include "text/whitespace.h"

namespace ui {
namespace {

struct Run {
    std::size_t start = 0;
    std::size_t length = 0;
};

Run longest_word(const std::u32string& text)
{
    Run longest;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text::is_unicode_space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !text::is_unicode_space(text[i])) ++i;
        if (i - start > longest.length) longest = {start, i - start};
    }
    return longest;
}

// The text with `removed` code points of `run` replaced by the ellipsis.
std::string without(const std::u32string& text, Run run, std::size_t removed)
{
    const std::size_t kept = run.length - removed;
    const std::size_t head = (kept + 1) / 2;
    std::u32string out = text.substr(0, run.start + head);
    for (const char c : ELLIPSIS) out += static_cast<char32_t>(c);
    out += text.substr(run.start + head + removed);
    return text::from_u32(out);
}

}  // namespace

std::string shorten_in_middle(std::string_view text, const std::function<bool(std::string_view)>& fits)
{
    if (fits(text)) return std::string(text);
    const std::u32string code_points = text::to_u32(text);
    const Run run = longest_word(code_points);
    if (run.length <= 2 + ELLIPSIS.size()) return std::string(text);
    // The fewest removed code points that fit; a longer text never fits better, so the search
    // halves the range each time.
    std::size_t low = 1;
    std::size_t high = run.length - 2;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (fits(without(code_points, run, middle))) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return without(code_points, run, low);
}

}  // namespace ui
