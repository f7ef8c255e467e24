#pragma once
// The printer models an INF file declares, found by the shape of their lines rather than by
// reading INF sections.

#include <cstddef>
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

// A model and the Plug and Play IDs its model lines list after the install section:
// `"Name" = install-section[, hardware-id[, compatible-id ...]]`. Windows offers a driver for a
// device whose own IDs equal one of these, so they are what a printer's answer is held against.
struct ModelLine {
    std::string name;
    std::vector<std::string> ids;  // in the order of the lines, each once ignoring ASCII case

    bool operator==(const ModelLine&) const = default;
};

// A model line lists its IDs up to a semicolon outside double quotes (a comment); fields are
// separated by commas outside double quotes, trimmed, freed of one pair of enclosing double quotes,
// and skipped when empty or longer than MAX_HARDWARE_ID_LENGTH code points (Windows' own limit for
// a device ID). At most MAX_IDS_PER_MODEL are kept per model, over all its lines.
inline constexpr std::size_t MAX_HARDWARE_ID_LENGTH = 199;
inline constexpr std::size_t MAX_IDS_PER_MODEL = 32;

// The models of model_names_in, in its order, each with the IDs of every line that names it.
std::vector<ModelLine> model_lines_in(std::string_view text);

// The same read from a file as parse_inf_for_models reads it, with its warnings and limits.
std::vector<ModelLine> parse_inf_for_model_lines(const std::filesystem::path& inf_path);

}  // namespace drivers
