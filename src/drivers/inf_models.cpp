#include "drivers/inf_models.h"

#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "drivers/package_limits.h"
#include "drivers/text_decoding.h"
#include "platform/platform.h"
#include "runtime/run_log.h"
#include "text/ascii_case.h"
#include "text/path_text.h"
#include "text/utf8.h"
#include "text/whitespace.h"

namespace drivers {
namespace {

constexpr std::size_t MIN_MODEL_NAME_LENGTH = 3;

constexpr bool is_line_boundary(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || (c >= 0x1C && c <= 0x1E) || c == 0x85 ||
           c == 0x2028 || c == 0x2029;
}

constexpr char32_t REPLACEMENT = 0xFFFD;

char32_t code_point_at(std::string_view s, std::size_t pos, std::size_t& length)
{
    const text::Utf8Step step = text::next_utf8(s, pos);
    length = step.length;
    return step.code_point.value_or(REPLACEMENT);
}

std::size_t skip_white_space(std::string_view line, std::size_t pos)
{
    while (pos < line.size()) {
        std::size_t length = 0;
        if (!text::is_unicode_space(code_point_at(line, pos, length))) break;
        pos += length;
    }
    return pos;
}

// A model line's parts: the name MODEL_LINE_REGEX captures, untrimmed, and what follows the equals
// sign.
struct MatchedLine {
    std::string_view name;
    std::string_view rest;
};

// The parts of the line when it is a model line. A double quote or an equals sign is one byte in
// UTF-8 and never part of a longer sequence, so they are found by byte.
std::optional<MatchedLine> match_model_line(std::string_view line)
{
    std::size_t pos = skip_white_space(line, 0);
    if (pos >= line.size() || line[pos] != '"') return std::nullopt;
    const std::size_t name_start = pos + 1;
    const std::size_t name_end = line.find('"', name_start);
    if (name_end == std::string_view::npos || name_end == name_start) return std::nullopt;
    pos = skip_white_space(line, name_end + 1);
    if (pos >= line.size() || line[pos] != '=') return std::nullopt;
    return MatchedLine{line.substr(name_start, name_end - name_start), line.substr(pos + 1)};
}

// The name an operator is offered for a captured one; nothing for a line the list leaves out.
std::optional<std::string> offered_name(std::string_view captured)
{
    std::string name = text::trim(captured);
    // Names between percent signs are string keys, not the text an operator would pick.
    if (name.find('%') != std::string::npos) return std::nullopt;
    if (text::code_point_count(name) < MIN_MODEL_NAME_LENGTH) return std::nullopt;
    return name;
}

bool same_id(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (text::ascii_lower(a[i]) != text::ascii_lower(b[i])) return false;
    }
    return true;
}

void add_id(std::string_view field, std::vector<std::string>& ids)
{
    std::string id = text::trim(field);
    if (id.size() >= 2 && id.front() == '"' && id.back() == '"')
        id = text::trim(std::string_view(id).substr(1, id.size() - 2));
    if (id.empty() || text::code_point_count(id) > MAX_HARDWARE_ID_LENGTH) return;
    for (const std::string& known : ids) {
        if (same_id(known, id)) return;
    }
    ids.push_back(std::move(id));
}

// The IDs after the install section, added to those the model already has.
void add_ids(std::string_view rest, std::vector<std::string>& ids)
{
    bool quoted = false;
    std::size_t field_start = 0;
    std::size_t field_index = 0;
    const auto end_field = [&](std::size_t end) {
        if (field_index++ > 0 && ids.size() < MAX_IDS_PER_MODEL)
            add_id(rest.substr(field_start, end - field_start), ids);
        field_start = end + 1;
    };
    std::size_t pos = 0;
    for (; pos < rest.size() && ids.size() < MAX_IDS_PER_MODEL; ++pos) {
        const char c = rest[pos];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == ';') {
            break;  // a comment
        } else if (!quoted && c == ',') {
            end_field(pos);
        }
    }
    end_field(pos);
}

// What a scan keeps of each model line: the names alone, or the names with their IDs.
struct NameSink {
    std::set<std::string> names;
    void take(const MatchedLine& line)
    {
        if (std::optional<std::string> name = offered_name(line.name)) names.insert(std::move(*name));
    }
};

struct LineSink {
    std::map<std::string, std::vector<std::string>> lines;
    void take(const MatchedLine& line)
    {
        if (std::optional<std::string> name = offered_name(line.name)) add_ids(line.rest, lines[std::move(*name)]);
    }
};

template <typename Sink>
void collect_model_lines(std::string_view text, Sink& sink)
{
    std::size_t line_start = 0;
    std::size_t pos = 0;
    const auto take_line = [&](std::size_t line_end) {
        if (const auto matched = match_model_line(text.substr(line_start, line_end - line_start))) sink.take(*matched);
    };
    while (pos < text.size()) {
        std::size_t length = 0;
        const char32_t c = code_point_at(text, pos, length);
        if (!is_line_boundary(c)) {
            pos += length;
            continue;
        }
        take_line(pos);
        pos += length;
        if (c == U'\r' && pos < text.size() && text[pos] == '\n') ++pos;
        line_start = pos;
    }
    // A final boundary opens no further line.
    if (line_start < text.size()) take_line(text.size());
}

void warn_unparsed(const std::filesystem::path& inf_path, std::string_view reason) noexcept
{
    try {
        runtime::log_warning("Failed to parse INF " + text::path_utf8(inf_path) + ": " + std::string(reason));
    } catch (...) {
        // Out of memory for the message itself: the caller still gets its names.
    }
}

// The size of a file, or of the file a link names; nothing for anything else, whose reading
// reports what is wrong. A file is sized by a stream opened by the long form of its name: an INF
// file can lie deeper than 260 characters, and std::filesystem would ask the C runtime, which
// (built with MinGW) takes neither that form nor the usual one there. A link, which the program
// never makes, is left to the C++ library, which follows it.
std::optional<std::uintmax_t> file_size_of(const std::filesystem::path& path)
{
    std::error_code error;
    switch (platform::entry_kind(path)) {
    case platform::EntryKind::file: {
        std::ifstream in(platform::long_path(path), std::ios::binary | std::ios::ate);
        const std::streamoff end = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        if (end < 0) return std::nullopt;
        return static_cast<std::uintmax_t>(end);
    }
    case platform::EntryKind::link: {
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error) return std::nullopt;
        return size;
    }
    default:
        return std::nullopt;
    }
}

// Asked before reading: a file far beyond any real INF is skipped rather than held in memory.
bool too_large(const std::filesystem::path& inf_path)
{
    const std::optional<std::uintmax_t> size = file_size_of(inf_path);
    if (!size || *size <= MAX_INF_FILE_SIZE) return false;
    runtime::log_warning("Skipped INF " + text::path_utf8(inf_path) + ": it holds " + shown_size(*size) +
                         ", more than the " + shown_size(MAX_INF_FILE_SIZE) + " an INF file may hold");
    return true;
}

// Reads a file as the model scan takes it: a WARNING instead of an exception, and nothing read
// from a file over the size limit.
template <typename Sink>
void collect_from_file(const std::filesystem::path& inf_path, Sink& sink)
{
    try {
        if (too_large(inf_path)) return;
        collect_model_lines(read_text_with_fallbacks(inf_path), sink);
    } catch (const std::exception& error) {
        warn_unparsed(inf_path, error.what());
    } catch (...) {
        warn_unparsed(inf_path, "unknown error");
    }
}

std::vector<ModelLine> model_lines_of(std::map<std::string, std::vector<std::string>>& lines)
{
    std::vector<ModelLine> out;
    out.reserve(lines.size());
    for (auto& [name, ids] : lines) out.push_back(ModelLine{name, std::move(ids)});
    return out;
}

}  // namespace

std::vector<std::string> model_names_in(std::string_view text)
{
    NameSink sink;
    collect_model_lines(text, sink);
    return {sink.names.begin(), sink.names.end()};
}

std::vector<std::string> parse_inf_for_models(const std::filesystem::path& inf_path)
{
    NameSink sink;
    collect_from_file(inf_path, sink);
    // UTF-8 in byte order is code-point order, the order the set already keeps.
    return {sink.names.begin(), sink.names.end()};
}

std::vector<ModelLine> model_lines_in(std::string_view text)
{
    LineSink sink;
    collect_model_lines(text, sink);
    return model_lines_of(sink.lines);
}

std::vector<ModelLine> parse_inf_for_model_lines(const std::filesystem::path& inf_path)
{
    LineSink sink;
    collect_from_file(inf_path, sink);
    return model_lines_of(sink.lines);
}

}  // namespace drivers
