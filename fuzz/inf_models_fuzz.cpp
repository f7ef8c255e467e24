// The INF model scan over decoded text: every name is a clean, trimmed, single-line name without
// a double quote, and the list is sorted by code point without duplicates. The model lines name
// the same models in the same order, each with a bounded list of clean IDs found in the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/inf_models.h"
#include "drivers/text_decoding.h"
#include "fuzz_checks.h"
#include "text/ascii_case.h"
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

void check_ids(const std::vector<std::string>& ids, const std::string& text)
{
    fuzz::expect(ids.size() <= drivers::MAX_IDS_PER_MODEL, "more IDs than a model may keep");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string& id = ids[i];
        fuzz::expect(!id.empty(), "an empty ID");
        fuzz::expect(fuzz::is_valid_utf8(id), "an ID that is not valid UTF-8", fuzz::shown(id));
        const std::u32string code_points = text::to_u32(id);
        fuzz::expect(code_points.size() <= drivers::MAX_HARDWARE_ID_LENGTH, "an ID over the length limit",
                     fuzz::shown(id));
        for (const char32_t c : code_points) {
            fuzz::expect(!is_line_boundary(c), "an ID holds a line boundary", fuzz::shown(id));
        }
        fuzz::expect(!text::is_unicode_space(code_points.front()) && !text::is_unicode_space(code_points.back()),
                     "an ID is not trimmed", fuzz::shown(id));
        fuzz::expect(text.find(id) != std::string::npos, "an ID that is not in the text", fuzz::shown(id));
        for (std::size_t j = 0; j < i; ++j) {
            fuzz::expect(text::ascii_lower(ids[j]) != text::ascii_lower(id), "an ID listed twice", fuzz::shown(id));
        }
    }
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
    const std::vector<drivers::ModelLine> lines = drivers::model_lines_in(text);
    fuzz::expect(lines.size() == names.size(), "the model lines and the names differ in number");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        fuzz::expect(lines[i].name == names[i], "a model line names another model", fuzz::shown(lines[i].name));
        check_ids(lines[i].ids, text);
    }
    return 0;
}
