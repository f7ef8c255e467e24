// The INF model scan over decoded text: every name is a clean, trimmed, single-line name without
// a double quote, and the list is sorted by code point without duplicates.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/inf_models.h"
#include "drivers/text_decoding.h"
#include "fuzz_checks.h"
#include "text/utf8.h"
#include "text/whitespace.h"

namespace {

bool is_line_boundary(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || (c >= 0x1C && c <= 0x1E) || c == 0x85 ||
           c == 0x2028 || c == 0x2029;
}

void check_name(const std::string& name)
{
    fuzz::expect(!name.empty(), "an empty name");
    fuzz::expect(fuzz::is_valid_utf8(name), "a name that is not valid UTF-8", fuzz::shown(name));
    fuzz::expect(name.find('"') == std::string::npos, "a name holds a double quote", fuzz::shown(name));
    fuzz::expect(name.find('%') == std::string::npos, "a name holds a percent sign", fuzz::shown(name));
    const std::u32string code_points = text::to_u32(name);
    fuzz::expect(code_points.size() >= 3, "a name shorter than three characters", fuzz::shown(name));
    for (const char32_t c : code_points) {
        fuzz::expect(!is_line_boundary(c), "a name holds a line boundary", fuzz::shown(name));
    }
    fuzz::expect(!text::is_unicode_space(code_points.front()) && !text::is_unicode_space(code_points.back()),
                 "a name is not trimmed", fuzz::shown(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text = drivers::decode_with_fallbacks(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string> names = drivers::model_names_in(text);
    for (std::size_t i = 0; i < names.size(); ++i) {
        check_name(names[i]);
        // Byte order of valid UTF-8 is code-point order.
        if (i > 0) fuzz::expect(names[i - 1] < names[i], "the names are not sorted and distinct");
        fuzz::expect(text.find(names[i]) != std::string::npos, "a name that is not in the text");
    }
    return 0;
}
