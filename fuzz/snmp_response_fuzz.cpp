// SNMP responses of any bytes: the decoder refuses with DecodeError or returns an answer within its
// bounds, and what it read (version, community, request id, names) written as a GET and read back
// gives the same again.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "identify/decode_error.h"
#include "identify/snmp_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto datagram = std::as_bytes(std::span(data, size));
    identify::SnmpResponse response;
    try {
        response = identify::decode_snmp_response(datagram);
    } catch (const identify::DecodeError&) {
        return 0;
    }
    fuzz::expect(size <= identify::MAX_SNMP_DATAGRAM, "no answer larger than a datagram");
    fuzz::expect(response.bindings.size() <= identify::MAX_SNMP_BINDINGS, "bindings bounded");

    identify::SnmpGetRequest request{response.version, response.community, response.request_id, {}};
    for (const identify::SnmpVarBind& binding : response.bindings) request.oids.push_back(binding.oid);
    std::vector<std::byte> bytes;
    try {
        bytes = identify::encode_snmp_get(request);
    } catch (const std::invalid_argument& e) {
        fuzz::fail("a decoded name is one the encoder takes", e.what());
    }
    // The request's PDU tag sits after the message header, the version and the community.
    const std::size_t header = std::to_integer<unsigned>(bytes[1]) < 0x80 ? 2 : 2 + (std::to_integer<unsigned>(bytes[1]) & 0x7F);
    const std::size_t community = response.community.size();
    const std::size_t community_header = community < 0x80 ? 2 : community < 0x100 ? 3 : 4;
    std::byte& tag = bytes[header + 3 + community_header + community];
    fuzz::expect(tag == std::byte{0xA0}, "the GET's PDU where it belongs");
    tag = std::byte{0xA2};
    if (bytes.size() > identify::MAX_SNMP_DATAGRAM) return 0;
    const identify::SnmpResponse again = identify::decode_snmp_response(bytes);
    fuzz::expect(again.version == response.version && again.community == response.community &&
                     again.request_id == response.request_id && again.error_status == 0,
                 "the GET reads back");
    fuzz::expect(again.bindings.size() == response.bindings.size(), "as many bindings");
    for (std::size_t i = 0; i < again.bindings.size(); ++i) {
        fuzz::expect(again.bindings[i].oid == response.bindings[i].oid, "the same name", again.bindings[i].oid);
        fuzz::expect(!again.bindings[i].value, "NULL is no value");
    }
    return 0;
}
