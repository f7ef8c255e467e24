#pragma once
// The printer models an INF file declares, found by the shape of their lines rather than by
// reading INF sections.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace drivers {

// A model line: optional white space, a double-quoted name (one or more characters, none a double
// quote), optional white space and an equals sign; the rest of the line is ignored. \s is the
// Unicode white-space set of text::is_unicode_space. The pattern is matched by a hand-written scan
// (a backtracking engine recurses per character and overflows a worker's stack on long lines);
// this text is its definition. (The delimiter is needed: the pattern itself holds )".)
inline constexpr std::string_view MODEL_LINE_REGEX = R"re(^\s*"([^"]+)"\s*=)re";

// The trimmed names of every model line, at any position in the file, that are at least three
// code points long and hold no percent sign (localisable %keys%), each once, sorted by code point.
// Lines end at CR LF, CR, LF, U+000B, U+000C, U+001C-U+001E, U+0085, U+2028 and U+2029.
// Never throws: a failure is logged as a WARNING and the names found until then are returned. A file
// larger than MAX_INF_FILE_SIZE (package_limits.h) is not read: a WARNING, and no names.
std::vector<std::string> parse_inf_for_models(const std::filesystem::path& inf_path);

// The names of parse_inf_for_models in text already decoded.
std::vector<std::string> model_names_in(std::string_view text);

}  // namespace drivers
