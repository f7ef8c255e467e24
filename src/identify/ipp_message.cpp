#include "identify/ipp_message.h"

#include <optional>
#include <stdexcept>

#include "identify/decode_error.h"

namespace identify {

namespace {

constexpr std::uint8_t TAG_OPERATION_ATTRIBUTES = 0x01;
constexpr std::uint8_t TAG_END_OF_ATTRIBUTES = 0x03;
constexpr std::uint8_t TAG_PRINTER_ATTRIBUTES = 0x04;
constexpr std::uint8_t TAG_FIRST_VALUE = 0x10;
constexpr std::uint8_t TAG_BEGIN_COLLECTION = 0x34;
constexpr std::uint8_t TAG_TEXT_WITH_LANGUAGE = 0x35;
constexpr std::uint8_t TAG_NAME_WITH_LANGUAGE = 0x36;
constexpr std::uint8_t TAG_END_COLLECTION = 0x37;
constexpr std::uint8_t TAG_TEXT = 0x41;
constexpr std::uint8_t TAG_MIME_MEDIA_TYPE = 0x49;
constexpr std::uint8_t TAG_MEMBER_NAME = 0x4A;
constexpr std::uint8_t TAG_KEYWORD = 0x44;
constexpr std::uint8_t TAG_URI = 0x45;
constexpr std::uint8_t TAG_CHARSET = 0x47;
constexpr std::uint8_t TAG_NATURAL_LANGUAGE = 0x48;

void put_u16(std::vector<std::byte>& out, std::size_t value)
{
    out.push_back(static_cast<std::byte>((value >> 8) & 0xFF));
    out.push_back(static_cast<std::byte>(value & 0xFF));
}

void put_text(std::vector<std::byte>& out, std::string_view s)
{
    put_u16(out, s.size());
    const auto bytes = std::as_bytes(std::span(s.data(), s.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void put_attribute(std::vector<std::byte>& out, std::uint8_t tag, std::string_view name, std::string_view value)
{
    out.push_back(static_cast<std::byte>(tag));
    put_text(out, name);
    put_text(out, value);
}

class Cursor {
public:
    explicit Cursor(std::span<const std::byte> bytes) : bytes_(bytes) {}

    bool at_end() const { return pos_ == bytes_.size(); }
    std::uint8_t u8() { return std::to_integer<std::uint8_t>(take(1)[0]); }
    std::size_t u16()
    {
        const auto b = take(2);
        return (std::to_integer<std::size_t>(b[0]) << 8) | std::to_integer<std::size_t>(b[1]);
    }
    std::int32_t i32()
    {
        const auto b = take(4);
        std::uint32_t value = 0;
        for (const std::byte x : b) value = (value << 8) | std::to_integer<std::uint32_t>(x);
        return static_cast<std::int32_t>(value);
    }
    std::string_view text(std::size_t length)
    {
        const auto b = take(length);
        return {reinterpret_cast<const char*>(b.data()), b.size()};
    }

private:
    std::span<const std::byte> take(std::size_t n)
    {
        if (bytes_.size() - pos_ < n) throw DecodeError("IPP message cut short");
        const auto part = bytes_.subspan(pos_, n);
        pos_ += n;
        return part;
    }

    std::span<const std::byte> bytes_;
    std::size_t pos_ = 0;
};

bool is_text_like(std::uint8_t tag)
{
    return (tag >= TAG_TEXT && tag <= TAG_MIME_MEDIA_TYPE && tag != 0x43) || tag == TAG_TEXT_WITH_LANGUAGE ||
           tag == TAG_NAME_WITH_LANGUAGE;
}

// textWithLanguage and nameWithLanguage carry the language, then the text, each with its length.
std::string_view text_of(std::uint8_t tag, std::string_view value)
{
    if (tag != TAG_TEXT_WITH_LANGUAGE && tag != TAG_NAME_WITH_LANGUAGE) return value;
    Cursor cursor(std::as_bytes(std::span(value.data(), value.size())));
    cursor.text(cursor.u16());
    const std::string_view text = cursor.text(cursor.u16());
    if (!cursor.at_end()) throw DecodeError("IPP text with language longer than its parts");
    return text;
}

}  // namespace

std::vector<std::byte> encode_get_printer_attributes(std::int32_t request_id, std::string_view printer_uri,
                                                     const std::vector<std::string>& requested_attributes)
{
    if (printer_uri.size() > MAX_IPP_VALUE) throw std::invalid_argument("printer URI too long for IPP");
    for (const std::string& keyword : requested_attributes) {
        if (keyword.empty() || keyword.size() > MAX_IPP_NAME) throw std::invalid_argument("not an IPP keyword: " + keyword);
    }
    std::vector<std::byte> out{std::byte{1}, std::byte{1}};
    put_u16(out, IPP_OPERATION_GET_PRINTER_ATTRIBUTES);
    const auto id = static_cast<std::uint32_t>(request_id);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::byte>((id >> shift) & 0xFF));
    out.push_back(static_cast<std::byte>(TAG_OPERATION_ATTRIBUTES));
    put_attribute(out, TAG_CHARSET, "attributes-charset", "utf-8");
    put_attribute(out, TAG_NATURAL_LANGUAGE, "attributes-natural-language", "en");
    put_attribute(out, TAG_URI, "printer-uri", printer_uri);
    for (std::size_t i = 0; i < requested_attributes.size(); ++i) {
        // Further values of the same attribute have an empty name.
        put_attribute(out, TAG_KEYWORD, i == 0 ? "requested-attributes" : "", requested_attributes[i]);
    }
    out.push_back(static_cast<std::byte>(TAG_END_OF_ATTRIBUTES));
    return out;
}

IppResponse decode_ipp_response(std::span<const std::byte> body)
{
    Cursor cursor(body);
    IppResponse response;
    response.version_major = cursor.u8();
    response.version_minor = cursor.u8();
    response.status_code = static_cast<int>(cursor.u16());
    response.request_id = cursor.i32();

    std::optional<std::uint8_t> group;
    std::size_t depth = 0;
    std::size_t values = 0;
    bool have_attribute = false;
    while (true) {
        const std::uint8_t tag = cursor.u8();
        if (tag < TAG_FIRST_VALUE) {
            if (depth != 0) throw DecodeError("IPP group ends inside a collection");
            if (tag == TAG_END_OF_ATTRIBUTES) break;  // what follows is document data
            if (tag == 0) throw DecodeError("reserved IPP delimiter tag");
            group = tag;
            have_attribute = false;
            continue;
        }
        if (!group) throw DecodeError("IPP attribute outside a group");
        if (++values > MAX_IPP_VALUES) throw DecodeError("too many IPP attribute values");
        const std::string_view name = cursor.text(cursor.u16());
        const std::string_view value = cursor.text(cursor.u16());
        if (name.empty() && !have_attribute) throw DecodeError("IPP value without an attribute");
        if (depth == 0 && !name.empty()) have_attribute = true;

        if (tag == TAG_BEGIN_COLLECTION) {
            if (++depth > MAX_IPP_COLLECTION_DEPTH) throw DecodeError("IPP collections nested too deep");
        } else if (tag == TAG_END_COLLECTION) {
            if (depth == 0) throw DecodeError("IPP collection end without its beginning");
            --depth;
        } else if (tag == TAG_MEMBER_NAME && depth == 0) {
            throw DecodeError("IPP member name outside a collection");
        }
        // Collection members, further values and other groups are passed over.
        if (depth != 0 || tag == TAG_BEGIN_COLLECTION || tag == TAG_END_COLLECTION || name.empty() ||
            *group != TAG_PRINTER_ATTRIBUTES || !is_text_like(tag) || name.size() > MAX_IPP_NAME) {
            continue;
        }
        const std::string_view text = text_of(tag, value);
        if (text.size() <= MAX_IPP_VALUE) response.printer_attributes.emplace(name, text);
    }
    return response;
}

}  // namespace identify
