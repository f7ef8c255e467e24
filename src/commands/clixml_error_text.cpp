#include "commands/clixml_error_text.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "text/utf8.h"

// By hand, not an XML library: the format is one small fixed shape, and everything else must be refused.

namespace commands {
namespace {

constexpr std::string_view MARKER = "#< CLIXML";
constexpr std::string_view POWERSHELL_NAMESPACE = "http://schemas.microsoft.com/powershell/2004/04";
constexpr char32_t REPLACEMENT = 0xFFFD;

// Whatever breaks the format; the caller then keeps the stream as it came.
class Malformed : public std::exception {};

[[noreturn]] void malformed() { throw Malformed(); }

constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_name_start(char c) { return is_letter(c) || c == '_' || c == ':'; }
constexpr bool is_name_char(char c) { return is_name_start(c) || is_digit(c) || c == '-' || c == '.'; }

std::optional<unsigned> hex_value(char c)
{
    if (is_digit(c)) return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

std::optional<unsigned> decimal_value(char c)
{
    if (is_digit(c)) return static_cast<unsigned>(c - '0');
    return std::nullopt;
}

constexpr bool is_xml_char(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

constexpr bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char32_t character_reference(std::string_view body)  // the part between "&#" and ";"
{
    const bool hex = !body.empty() && body[0] == 'x';
    const std::string_view digits = hex ? body.substr(1) : body;
    if (digits.empty()) malformed();
    char32_t value = 0;
    for (const char c : digits) {
        const std::optional<unsigned> digit = hex ? hex_value(c) : decimal_value(c);
        if (!digit) malformed();
        value = value * (hex ? 16 : 10) + *digit;
        if (value > 0x10FFFF) malformed();
    }
    if (!is_xml_char(value)) malformed();
    return value;
}

// Character data or an attribute value as XML reads it: the five predefined entities and character
// references undone; raw control characters other than white space are not XML.
std::string xml_text(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '&') {
            const std::size_t end = raw.find(';', i + 1);
            if (end == std::string_view::npos) malformed();
            const std::string_view name = raw.substr(i + 1, end - i - 1);
            if (name == "lt") out += '<';
            else if (name == "gt") out += '>';
            else if (name == "amp") out += '&';
            else if (name == "quot") out += '"';
            else if (name == "apos") out += '\'';
            else if (name.starts_with('#')) text::append_utf8(out, character_reference(name.substr(1)));
            else malformed();
            i = end;
        } else if (c == '<' || (static_cast<unsigned char>(c) < 0x20 && !is_space(c))) {
            malformed();
        } else {
            out += c;
        }
    }
    return out;
}

// PowerShell's own escapes inside a serialised string: _xHHHH_ for a UTF-16 unit (characters
// outside the BMP as two of them), _xHHHHHHHH_ for a code point. A literal "_x" is written
// _x005F_x, so an "_x" that starts no escape cannot come from PowerShell.
std::string powershell_string(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::optional<char32_t> high;  // waiting for its low half
    const auto flush_high = [&] {
        if (high) text::append_utf8(out, REPLACEMENT);
        high.reset();
    };
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '_' || i + 1 >= s.size() || (s[i + 1] != 'x' && s[i + 1] != 'X')) {
            flush_high();
            out += s[i++];
            continue;
        }
        const auto hex_run = [&](std::size_t count) -> std::optional<char32_t> {
            const std::size_t first = i + 2;
            if (first + count >= s.size() || s[first + count] != '_') return std::nullopt;
            char32_t value = 0;
            for (std::size_t k = 0; k < count; ++k) {
                const std::optional<unsigned> digit = hex_value(s[first + k]);
                if (!digit) return std::nullopt;
                value = value * 16 + *digit;
            }
            return value;
        };
        if (const std::optional<char32_t> unit = hex_run(4)) {
            i += 7;
            if (high && is_low_surrogate(*unit)) {
                text::append_utf8(out, 0x10000 + ((*high - 0xD800) << 10) + (*unit - 0xDC00));
                high.reset();
                continue;
            }
            flush_high();
            if (is_high_surrogate(*unit)) high = unit;
            else text::append_utf8(out, is_low_surrogate(*unit) ? REPLACEMENT : *unit);
        } else if (const std::optional<char32_t> code_point = hex_run(8)) {
            if (*code_point > 0x10FFFF || is_high_surrogate(*code_point) || is_low_surrogate(*code_point)) malformed();
            i += 11;
            flush_high();
            text::append_utf8(out, *code_point);
        } else {
            malformed();
        }
    }
    flush_high();
    return out;
}

// PowerShell 7 colours its error text with SGR sequences (ESC [ parameters m); Windows
// PowerShell 5.1 writes none. An error box must never show them.
std::string without_sgr(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1B' && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < text.size() && (is_digit(text[end]) || text[end] == ';')) ++end;
            if (end < text.size() && text[end] == 'm') {
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

struct Tag {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string>> attributes;
    bool empty = false;  // <Name ... />

    std::optional<std::string_view> attribute(std::string_view wanted) const
    {
        for (const auto& [name, value] : attributes) {
            if (name == wanted) return value;
        }
        return std::nullopt;
    }
};

// Reads the <Objs> document after the marker line, start to end.
class DocumentReader {
public:
    DocumentReader(std::string_view stream, std::size_t start) : s_(stream), pos_(start) {}

    std::string error_text()
    {
        const Tag root = start_tag();
        if (root.name != "Objs" || root.attribute("xmlns") != POWERSHELL_NAMESPACE) malformed();
        std::string errors;
        while (!root.empty) {
            if (!is_blank(character_data())) malformed();
            if (consume("</")) {
                end_tag_rest(root.name);
                break;
            }
            const Tag record = start_tag();
            if (record.name == "S" && record.attribute("S") == "Error") errors += string_content(record);
            else skip_content(record);
        }
        while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
        if (pos_ != s_.size()) malformed();
        return errors;
    }

private:
    static bool is_blank(std::string_view text)
    {
        for (const char c : text) {
            if (!is_space(c)) return false;
        }
        return true;
    }

    bool consume(std::string_view expected)
    {
        if (!s_.substr(pos_).starts_with(expected)) return false;
        pos_ += expected.size();
        return true;
    }

    void expect(std::string_view expected)
    {
        if (!consume(expected)) malformed();
    }

    bool skip_space()
    {
        const std::size_t before = pos_;
        while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
        return pos_ != before;
    }

    std::string_view name()
    {
        const std::size_t start = pos_;
        if (pos_ >= s_.size() || !is_name_start(s_[pos_])) malformed();
        while (pos_ < s_.size() && is_name_char(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    // Text up to the next tag; every element here has an end, so running out is truncation.
    std::string character_data()
    {
        const std::size_t end = s_.find('<', pos_);
        if (end == std::string_view::npos) malformed();
        const std::string_view raw = s_.substr(pos_, end - pos_);
        pos_ = end;
        return xml_text(raw);
    }

    // At "<": an element's start tag. Comments, CDATA, declarations and processing instructions
    // are no part of the format.
    Tag start_tag()
    {
        expect("<");
        Tag tag;
        tag.name = name();
        for (;;) {
            const bool spaced = skip_space();
            if (consume("/>")) {
                tag.empty = true;
                return tag;
            }
            if (consume(">")) return tag;
            if (!spaced) malformed();
            const std::string_view attribute = name();
            if (tag.attribute(attribute)) malformed();
            skip_space();
            expect("=");
            skip_space();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) malformed();
            const char quote = s_[pos_++];
            const std::size_t end = s_.find(quote, pos_);
            if (end == std::string_view::npos) malformed();
            tag.attributes.emplace_back(attribute, xml_text(s_.substr(pos_, end - pos_)));
            pos_ = end + 1;
        }
    }

    // After "</": the rest of the end tag of `open`.
    void end_tag_rest(std::string_view open)
    {
        if (name() != open) malformed();
        skip_space();
        expect(">");
    }

    // An <S> holds a string and nothing else.
    std::string string_content(const Tag& tag)
    {
        if (tag.empty) return {};
        const std::string text = character_data();
        expect("</");
        end_tag_rest(tag.name);
        return without_sgr(powershell_string(text));
    }

    // Passes over an element's content to its end tag, checking only that it is well-formed.
    // Iterative, so that deep nesting cannot exhaust the stack.
    void skip_content(const Tag& tag)
    {
        if (tag.empty) return;
        std::vector<std::string_view> open{tag.name};
        while (!open.empty()) {
            character_data();
            if (consume("</")) {
                end_tag_rest(open.back());
                open.pop_back();
            } else if (const Tag child = start_tag(); !child.empty) {
                open.push_back(child.name);
            }
        }
    }

    std::string_view s_;
    std::size_t pos_;
};

}  // namespace

std::string clixml_error_text(std::string_view stream)
{
    if (!stream.starts_with(MARKER)) return std::string(stream);
    const std::string_view rest = stream.substr(MARKER.size());
    const std::size_t line_end = rest.starts_with("\r\n") ? 2 : rest.starts_with('\n') ? 1 : 0;
    if (line_end == 0) return std::string(stream);
    try {
        return DocumentReader(stream, MARKER.size() + line_end).error_text();
    } catch (const Malformed&) {
        return std::string(stream);
    }
}

}  // namespace commands
