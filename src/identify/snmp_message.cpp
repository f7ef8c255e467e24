#include "identify/snmp_message.h"

#include "identify/ber_reader.h"
#include "identify/ber_writer.h"
#include "identify/decode_error.h"

namespace identify {

namespace {

constexpr std::byte TAG_GET_REQUEST{0xA0};
constexpr std::byte TAG_GET_RESPONSE{0xA2};

std::string to_string(std::span<const std::byte> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

SnmpVersion to_version(std::int32_t value)
{
    if (value == static_cast<int>(SnmpVersion::v1)) return SnmpVersion::v1;
    if (value == static_cast<int>(SnmpVersion::v2c)) return SnmpVersion::v2c;
    throw DecodeError("SNMP version other than v1 or v2c");
}

SnmpVarBind decode_binding(std::span<const std::byte> contents)
{
    ber::Reader reader(contents);
    SnmpVarBind binding{ber::to_dotted_oid(reader.expect(ber::TAG_OID, "a binding's name")), std::nullopt};
    const ber::Element value = reader.next();
    // Every value a GET can return is primitive; a constructed one nests deeper than any answer.
    if (ber::is_constructed(value.tag)) throw DecodeError("constructed SNMP value");
    if (value.tag == ber::TAG_OCTET_STRING) binding.value = to_string(value.contents);
    reader.expect_end("a binding");
    return binding;
}

}  // namespace

std::vector<std::byte> encode_snmp_get(const SnmpGetRequest& request)
{
    std::vector<std::byte> bindings;
    for (const std::string& oid : request.oids) {
        std::vector<std::byte> binding = ber::oid(oid);
        ber::append(binding, ber::tlv(ber::TAG_NULL, {}));
        ber::append(bindings, ber::tlv(ber::TAG_SEQUENCE, binding));
    }
    std::vector<std::byte> pdu = ber::integer(request.request_id);
    ber::append(pdu, ber::integer(0));  // error-status
    ber::append(pdu, ber::integer(0));  // error-index
    ber::append(pdu, ber::tlv(ber::TAG_SEQUENCE, bindings));

    std::vector<std::byte> message = ber::integer(static_cast<std::int32_t>(request.version));
    ber::append(message, ber::octet_string(request.community));
    ber::append(message, ber::tlv(TAG_GET_REQUEST, pdu));
    return ber::tlv(ber::TAG_SEQUENCE, message);
}

SnmpResponse decode_snmp_response(std::span<const std::byte> datagram)
{
    if (datagram.size() > MAX_SNMP_DATAGRAM) throw DecodeError("SNMP datagram too large");
    ber::Reader outer(datagram);
    const std::span<const std::byte> message_bytes = outer.expect(ber::TAG_SEQUENCE, "the SNMP message");
    outer.expect_end("the SNMP message");

    ber::Reader message(message_bytes);
    SnmpResponse response;
    response.version = to_version(ber::to_int32(message.expect(ber::TAG_INTEGER, "the version"), "the version"));
    response.community = to_string(message.expect(ber::TAG_OCTET_STRING, "the community"));
    const std::span<const std::byte> pdu_bytes = message.expect(TAG_GET_RESPONSE, "the response PDU");
    message.expect_end("the response PDU");

    ber::Reader pdu(pdu_bytes);
    response.request_id = ber::to_int32(pdu.expect(ber::TAG_INTEGER, "the request id"), "the request id");
    response.error_status = ber::to_int32(pdu.expect(ber::TAG_INTEGER, "the error status"), "the error status");
    response.error_index = ber::to_int32(pdu.expect(ber::TAG_INTEGER, "the error index"), "the error index");
    ber::Reader bindings(pdu.expect(ber::TAG_SEQUENCE, "the bindings"));
    pdu.expect_end("the bindings");

    while (!bindings.at_end()) {
        if (response.bindings.size() == MAX_SNMP_BINDINGS) throw DecodeError("too many SNMP bindings");
        response.bindings.push_back(decode_binding(bindings.expect(ber::TAG_SEQUENCE, "a binding")));
    }
    return response;
}

}  // namespace identify
