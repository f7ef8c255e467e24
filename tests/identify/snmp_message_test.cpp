#include <gtest/gtest.h>

#include <climits>

#include "identify/byte_text.h"
#include "identify/ber_writer.h"
#include "identify/decode_error.h"
#include "identify/snmp_message.h"

namespace {

using identify_test::from_hex;
using identify_test::from_text;
using identify_test::to_hex;
namespace ber = identify::ber;

std::vector<std::byte> join(std::initializer_list<std::vector<std::byte>> parts)
{
    std::vector<std::byte> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A response put together from parts, so that one part at a time can be made wrong.
struct ResponseParts {
    std::vector<std::byte> version = ber::integer(1);
    std::vector<std::byte> request_id = ber::integer(7);
    std::vector<std::byte> error_status = ber::integer(0);
    std::byte pdu_tag{0xA2};
    std::vector<std::vector<std::byte>> bindings{join({ber::oid(identify::OID_SYS_DESCR), ber::octet_string("X")})};
};

std::vector<std::byte> build(const ResponseParts& parts)
{
    std::vector<std::byte> list;
    for (const auto& binding : parts.bindings) ber::append(list, ber::tlv(ber::TAG_SEQUENCE, binding));
    const auto pdu = join({parts.request_id, parts.error_status, ber::integer(0), ber::tlv(ber::TAG_SEQUENCE, list)});
    return ber::tlv(ber::TAG_SEQUENCE, join({parts.version, ber::octet_string("public"), ber::tlv(parts.pdu_tag, pdu)}));
}

// The smallest answer: v1, "public", request 7, sysDescr.0 = "X".
constexpr std::string_view SMALL_RESPONSE =
    "30 27 02 01 00 04 06 70 75 62 6c 69 63 a2 1a 02 01 07 02 01 00 02 01 00 30 0f 30 0d 06 08 2b 06 01 02 01 01 01 00 04 01 58";

TEST(SnmpMessage, EncodesTheGetOfSysDescrByteForByte)
{
    // SEQUENCE { version 1 (v2c), "public", GetRequest { id 1, 0, 0, { { 1.3.6.1.2.1.1.1.0, NULL } } } }
    const identify::SnmpGetRequest request{identify::SnmpVersion::v2c, "public", 1, {std::string(identify::OID_SYS_DESCR)}};
    EXPECT_EQ(to_hex(identify::encode_snmp_get(request)),
              "30 26 02 01 01 04 06 70 75 62 6c 69 63 a0 19 02 01 01 02 01 00 02 01 00 30 0e 30 0c 06 08 2b 06 01 02 "
              "01 01 01 00 05 00");
}

TEST(SnmpMessage, RequestsReadBackAsTheyWereWritten)
{
    const std::vector<std::string> all_three{std::string(identify::OID_SYS_DESCR),
                                             std::string(identify::OID_HR_DEVICE_DESCR),
                                             std::string(identify::OID_DEVICE_ID)};
    const identify::SnmpGetRequest requests[] = {
        {identify::SnmpVersion::v2c, "public", 1, all_three},
        {identify::SnmpVersion::v1, "", 0, {"0.0"}},
        {identify::SnmpVersion::v2c, std::string(300, 'c'), 127, {"2.999.4294967295"}},
        {identify::SnmpVersion::v1, "public", 128, {"1.39.128.16383.16384"}},
        {identify::SnmpVersion::v2c, "public", -1, all_three},
        {identify::SnmpVersion::v2c, "public", INT32_MIN, {}},
        {identify::SnmpVersion::v1, "public", INT32_MAX, std::vector<std::string>(40, "1.3.6.1.2.1.1.5.0")},
    };
    for (const auto& request : requests) {
        std::vector<std::byte> bytes = identify::encode_snmp_get(request);
        // The same message with the response's PDU tag in place of the request's.
        const std::size_t header = std::to_integer<unsigned>(bytes[1]) < 0x80 ? 2 : 2 + (std::to_integer<unsigned>(bytes[1]) & 0x7F);
        const std::size_t community_header = request.community.size() < 0x80 ? 2 : 4;
        std::byte& pdu_tag = bytes[header + 3 + community_header + request.community.size()];
        ASSERT_EQ(pdu_tag, std::byte{0xA0});
        pdu_tag = std::byte{0xA2};

        const identify::SnmpResponse response = identify::decode_snmp_response(bytes);
        EXPECT_EQ(response.version, request.version);
        EXPECT_EQ(response.community, request.community);
        EXPECT_EQ(response.request_id, request.request_id);
        EXPECT_EQ(response.error_status, 0);
        ASSERT_EQ(response.bindings.size(), request.oids.size());
        for (std::size_t i = 0; i < request.oids.size(); ++i) {
            EXPECT_EQ(response.bindings[i].oid, request.oids[i]);
            EXPECT_FALSE(response.bindings[i].value.has_value()) << "NULL is no value";
        }
    }
}

TEST(SnmpMessage, RefusesObjectIdentifiersItCannotWrite)
{
    for (const std::string_view oid : {"", "1", "1.3.", ".1.3", "1..3", "3.1", "1.40", "0.40.1", "1.3.x", "1.3.-6",
                                       "1.3.4294967296", "1.3 .6", "+1.3"}) {
        const identify::SnmpGetRequest request{identify::SnmpVersion::v2c, "public", 1, {std::string(oid)}};
        EXPECT_THROW(identify::encode_snmp_get(request), std::invalid_argument) << oid;
    }
}

TEST(SnmpMessage, DecodesAPrinterAnswerWithTextsAndAMissingObject)
{
    const std::string device_id =
        "MFG:Xerox;CMD:PCL,POSTSCRIPT,PJL;MDL:WorkCentre Pro 32C;CLS:PRINTER;DES: Xerox WorkCentre Pro 32C;";
    const auto datagram = join({
        from_hex("30 81 c8 02 01 01 04 06"), from_text("public"),
        from_hex("a2 81 ba 02 01 01 02 01 00 02 01 00 30 81 ae"),
        from_hex("30 24 06 08 2b 06 01 02 01 01 01 00 04 18"), from_text("Xerox WorkCentre Pro 32C"),
        from_hex("30 0f 06 0b 2b 06 01 02 01 19 03 02 01 03 01 81 00"),  // noSuchInstance
        from_hex("30 75 06 0f 2b 06 01 04 01 95 0b 01 02 01 02 01 01 03 01 04 62"), from_text(device_id),
    });
    const identify::SnmpResponse response = identify::decode_snmp_response(datagram);
    EXPECT_EQ(response.version, identify::SnmpVersion::v2c);
    EXPECT_EQ(response.community, "public");
    EXPECT_EQ(response.request_id, 1);
    ASSERT_EQ(response.bindings.size(), 3u);
    EXPECT_EQ(response.bindings[0].oid, identify::OID_SYS_DESCR);
    EXPECT_EQ(response.bindings[0].value, "Xerox WorkCentre Pro 32C");
    EXPECT_EQ(response.bindings[1].oid, identify::OID_HR_DEVICE_DESCR);
    EXPECT_EQ(response.bindings[1].value, std::nullopt);
    EXPECT_EQ(response.bindings[2].oid, identify::OID_DEVICE_ID);
    EXPECT_EQ(response.bindings[2].value, device_id);
}

TEST(SnmpMessage, ValuesOtherThanTextAreNoValueAndAnErrorStatusIsAnAnswer)
{
    ResponseParts parts;
    parts.error_status = ber::integer(2);  // noSuchName, as v1 agents say it
    parts.bindings = {
        join({ber::oid("1.3.6.1.2.1.1.3.0"), from_hex("43 04 01 02 03 04")}),  // TimeTicks
        join({ber::oid("1.3.6.1.2.1.1.2.0"), ber::oid("1.3.6.1.4.1.2699")}),
        join({ber::oid(identify::OID_SYS_DESCR), from_hex("82 00")}),  // endOfMibView
        join({ber::oid(identify::OID_SYS_DESCR), ber::octet_string(std::string("a\0b", 3))}),
    };
    const identify::SnmpResponse response = identify::decode_snmp_response(build(parts));
    EXPECT_EQ(response.error_status, 2);
    ASSERT_EQ(response.bindings.size(), 4u);
    EXPECT_EQ(response.bindings[0].value, std::nullopt);
    EXPECT_EQ(response.bindings[1].value, std::nullopt);
    EXPECT_EQ(response.bindings[2].value, std::nullopt);
    EXPECT_EQ(response.bindings[3].value, std::string("a\0b", 3));
}

TEST(SnmpMessage, RefusesEverythingButOneWellFormedResponse)
{
    ASSERT_NO_THROW(identify::decode_snmp_response(from_hex(SMALL_RESPONSE)));
    const std::string small(SMALL_RESPONSE);
    const auto with = [](auto change) {
        ResponseParts parts;
        change(parts);
        return build(parts);
    };
    const auto constructed_value = [](ResponseParts& p) {
        p.bindings = {join({ber::oid(identify::OID_SYS_DESCR), from_hex("24 03 04 01 58")})};
    };
    const auto bytes_after_value = [](ResponseParts& p) {
        p.bindings = {join({ber::oid(identify::OID_SYS_DESCR), ber::octet_string("X"), ber::tlv(ber::TAG_NULL, {})})};
    };
    const auto too_many = [](ResponseParts& p) {
        p.bindings.assign(identify::MAX_SNMP_BINDINGS + 1, p.bindings.front());
    };
    struct Case {
        const char* fault;
        std::vector<std::byte> datagram;
    };
    const Case cases[] = {
        {"empty", {}},
        {"truncated", from_hex(small.substr(0, small.size() - 3))},
        {"outer length beyond the data", from_hex("30 28" + small.substr(5))},
        {"inner length beyond the data", from_hex(small.substr(0, small.size() - 6) + " 02 58")},
        {"trailing bytes", from_hex(small + " 00")},
        {"indefinite length", from_hex("30 80" + small.substr(5) + " 00 00")},
        {"five length bytes", from_hex("30 85 00 00 00 00 27" + small.substr(5))},
        {"not a sequence", from_hex("04 01 58")},
        {"a GetRequest", with([](ResponseParts& p) { p.pdu_tag = std::byte{0xA0}; })},
        {"a Report", with([](ResponseParts& p) { p.pdu_tag = std::byte{0xA8}; })},
        {"a Trap", with([](ResponseParts& p) { p.pdu_tag = std::byte{0xA4}; })},
        {"version 3", with([](ResponseParts& p) { p.version = ber::integer(3); })},
        {"request id too large", with([](ResponseParts& p) { p.request_id = from_hex("02 05 01 00 00 00 00"); })},
        {"empty integer", with([](ResponseParts& p) { p.request_id = from_hex("02 00"); })},
        {"request id of the wrong type", with([](ResponseParts& p) { p.request_id = ber::octet_string("7"); })},
        {"constructed value", with(constructed_value)},
        {"bytes after a binding's value", with(bytes_after_value)},
        {"multi-byte tag", with([](ResponseParts& p) { p.bindings = {join({ber::oid("1.3"), from_hex("5f 01 00")})}; })},
        {"name cut inside an arc", with([](ResponseParts& p) { p.bindings = {join({from_hex("06 02 2b 86"), from_hex("05 00")})}; })},
        {"more bindings than any answer", with(too_many)},
        {"larger than a datagram", std::vector<std::byte>(identify::MAX_SNMP_DATAGRAM + 1, std::byte{0x30})},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(identify::decode_snmp_response(c.datagram), identify::DecodeError) << c.fault;
    }
    // The bound on bindings still lets a full answer through.
    EXPECT_EQ(identify::decode_snmp_response(with([](ResponseParts& p) {
                  p.bindings.assign(identify::MAX_SNMP_BINDINGS, p.bindings.front());
              })).bindings.size(),
              identify::MAX_SNMP_BINDINGS);
}

}  // namespace
