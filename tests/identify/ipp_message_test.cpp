#include <gtest/gtest.h>

#include "identify/byte_text.h"
#include "identify/decode_error.h"
#include "identify/ipp_message.h"

namespace {

using namespace std::string_literals;
using identify_test::from_text;
using identify_test::to_text;

std::string u16(std::size_t n) { return {static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)}; }

// One attribute (or, with an empty name, one more value of the one before) as it is written.
std::string attr(char tag, std::string_view name, std::string_view value)
{
    return std::string(1, tag) + u16(name.size()) + std::string(name) + u16(value.size()) + std::string(value);
}

std::string with_language(std::string_view language, std::string_view text)
{
    return u16(language.size()) + std::string(language) + u16(text.size()) + std::string(text);
}

const std::string OK_HEADER("\x01\x01\x00\x00\x00\x00\x00\x01", 8);
const std::string OPERATION_GROUP = "\x01" + attr('\x47', "attributes-charset", "utf-8") +
                                    attr('\x48', "attributes-natural-language", "en");

identify::IppResponse decode(std::string_view body) { return identify::decode_ipp_response(from_text(body)); }

TEST(IppMessage, WritesGetPrinterAttributesByteForByte)
{
    const auto request = identify::encode_get_printer_attributes(1, "ipp://192.0.2.5/ipp/print",
                                                                 {"printer-make-and-model", "printer-device-id"});
    const std::string expected = std::string("\x01\x01\x00\x0B\x00\x00\x00\x01\x01", 9) +
                                 "\x47\x00\x12" "attributes-charset" "\x00\x05" "utf-8"
                                 "\x48\x00\x1B" "attributes-natural-language" "\x00\x02" "en"
                                 "\x45\x00\x0B" "printer-uri" "\x00\x19" "ipp://192.0.2.5/ipp/print"
                                 "\x44\x00\x14" "requested-attributes" "\x00\x16" "printer-make-and-model"s +
                                 std::string("\x44\x00\x00\x00\x11", 5) + "printer-device-id" "\x03";
    EXPECT_EQ(to_text(request), expected);

    // Read back, the request is a well-formed message: its operation sits where an answer's status does.
    const identify::IppResponse again = identify::decode_ipp_response(request);
    EXPECT_EQ(again.status_code, identify::IPP_OPERATION_GET_PRINTER_ATTRIBUTES);
    EXPECT_EQ(again.request_id, 1);

    EXPECT_THROW(identify::encode_get_printer_attributes(1, std::string(identify::MAX_IPP_VALUE + 1, 'u'), {}),
                 std::invalid_argument);
    EXPECT_THROW(identify::encode_get_printer_attributes(1, "ipp://h/", {""}), std::invalid_argument);
    EXPECT_THROW(identify::encode_get_printer_attributes(1, "ipp://h/", {std::string(256, 'k')}), std::invalid_argument);
}

TEST(IppMessage, KeepsTheFirstTextOfEachPrinterAttribute)
{
    const std::string device_id =
        "MFG:Xerox;CMD:PCL,POSTSCRIPT,PJL;MDL:WorkCentre Pro 32C;CLS:PRINTER;DES: Xerox WorkCentre Pro 32C;";
    const std::string body =
        OK_HEADER + OPERATION_GROUP + attr('\x41', "status-message", "successful-ok") +
        "\x04" + attr('\x41', "printer-make-and-model", "Xerox WorkCentre Pro 32C") +
        attr('\x41', "printer-device-id", device_id) +
        attr('\x36', "printer-name", with_language("en", "Front Desk")) +
        attr('\x49', "document-format-supported", "application/pdf") + attr('\x49', "", "image/urf") +
        attr('\x23', "printer-state", std::string("\x00\x00\x00\x03", 4)) +
        attr('\x34', "media-col-default", "") + attr('\x4A', "", "media-size-name") +
        attr('\x44', "", "iso_a4_210x297mm") + attr('\x37', "", "") +
        attr('\x41', "printer-info", std::string(identify::MAX_IPP_VALUE + 1, 'i')) +
        attr('\x41', "printer-location", std::string(identify::MAX_IPP_VALUE, 'l')) +
        "\x05" + attr('\x41', "printer-organization", "not a printer attribute") +
        "\x04" + attr('\x41', "printer-make-and-model", "a second printer group") +
        attr('\x45', "printer-uri-supported", "ipp://192.0.2.5/ipp/print") + "\x03" + "document data";
    const identify::IppResponse response = decode(body);
    EXPECT_EQ(response.version_major, 1);
    EXPECT_EQ(response.version_minor, 1);
    EXPECT_EQ(response.status_code, 0);
    EXPECT_EQ(response.request_id, 1);
    const std::map<std::string, std::string> expected{
        {"printer-make-and-model", "Xerox WorkCentre Pro 32C"},
        {"printer-device-id", device_id},
        {"printer-name", "Front Desk"},
        {"document-format-supported", "application/pdf"},
        {"printer-location", std::string(identify::MAX_IPP_VALUE, 'l')},
        {"printer-uri-supported", "ipp://192.0.2.5/ipp/print"},
    };
    EXPECT_EQ(response.printer_attributes, expected);
}

TEST(IppMessage, AnErrorStatusIsAnAnswer)
{
    const struct {
        std::string header;
        int major, minor, status;
    } cases[] = {
        {std::string("\x01\x01\x04\x00\x00\x00\x00\x07", 8), 1, 1, 0x0400},  // client-error-bad-request
        {std::string("\x02\x00\x04\x06\x00\x00\x00\x07", 8), 2, 0, 0x0406},  // client-error-not-found
        {std::string("\x01\x01\x05\x01\x80\x00\x00\x00", 8), 1, 1, 0x0501},  // server-error-operation-not-supported
    };
    for (const auto& c : cases) {
        const identify::IppResponse response = decode(c.header + OPERATION_GROUP + "\x03");
        EXPECT_EQ(response.version_major, c.major);
        EXPECT_EQ(response.version_minor, c.minor);
        EXPECT_EQ(response.status_code, c.status);
        EXPECT_TRUE(response.printer_attributes.empty());
    }
    EXPECT_EQ(decode(cases[2].header + "\x03").request_id, INT32_MIN);
}

std::string nested_collections(std::size_t depth)
{
    std::string body = attr('\x34', "media-col", "");
    for (std::size_t i = 1; i < depth; ++i) body += attr('\x4A', "", "member") + attr('\x34', "", "");
    for (std::size_t i = 0; i < depth; ++i) body += attr('\x37', "", "");
    return body;
}

std::string values(std::size_t count)
{
    std::string body = attr('\x44', "printer-kind", "k");
    for (std::size_t i = 1; i < count; ++i) body += attr('\x44', "", "k");
    return body;
}

TEST(IppMessage, RefusesMalformedAnswersAndThoseBeyondTheBounds)
{
    const std::string p = OK_HEADER + "\x04";
    ASSERT_NO_THROW(decode(p + nested_collections(identify::MAX_IPP_COLLECTION_DEPTH) + "\x03"));
    ASSERT_NO_THROW(decode(p + values(identify::MAX_IPP_VALUES) + "\x03"));
    const struct {
        const char* fault;
        std::string body;
    } cases[] = {
        {"empty", ""},
        {"header cut short", OK_HEADER.substr(0, 7)},
        {"no end of attributes", OK_HEADER + OPERATION_GROUP},
        {"name beyond the data", p + std::string("\x41\x00\x10", 3) + "ab"},
        {"value beyond the data", p + std::string("\x41\x00\x01", 3) + "a" + std::string("\x00\x05", 2) + "abc"},
        {"attribute before any group", OK_HEADER + attr('\x41', "printer-name", "x") + "\x03"},
        {"further value with no attribute", p + attr('\x41', "", "x") + "\x03"},
        {"reserved delimiter", p + std::string(1, '\0') + "\x03"},
        {"collection end without a beginning", p + attr('\x37', "", "") + "\x03"},
        {"collection never ended", p + attr('\x34', "media-col", "") + "\x03"},
        {"group inside a collection", p + attr('\x34', "media-col", "") + "\x04" + attr('\x37', "", "") + "\x03"},
        {"member name outside a collection", p + attr('\x4A', "printer-name", "x") + "\x03"},
        {"collections nested too deep", p + nested_collections(identify::MAX_IPP_COLLECTION_DEPTH + 1) + "\x03"},
        {"too many values", p + values(identify::MAX_IPP_VALUES + 1) + "\x03"},
        {"text with language of the wrong length", p + attr('\x35', "printer-info", with_language("en", "x") + "y") + "\x03"},
        {"text with language cut short", p + attr('\x35', "printer-info", u16(2) + "en" + u16(9) + "x") + "\x03"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(decode(c.body), identify::DecodeError) << c.fault;
    }
}

}  // namespace
