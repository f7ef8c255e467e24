#pragma once
// SNMP v1/v2c messages, only as far as a GET and its response go: the request is written exactly,
// the response read from any bytes with every length, depth and count bounded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace identify {

enum class SnmpVersion { v1 = 0, v2c = 1 };

inline constexpr std::string_view OID_SYS_DESCR = "1.3.6.1.2.1.1.1.0";
inline constexpr std::string_view OID_HR_DEVICE_DESCR = "1.3.6.1.2.1.25.3.2.1.3.1";
inline constexpr std::string_view OID_DEVICE_ID = "1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1";  // IEEE 1284 device ID

// The largest UDP payload over IPv4; nothing larger is a datagram.
inline constexpr std::size_t MAX_SNMP_DATAGRAM = 65507;
// A GET asks for three values; an answer with far more bindings is not an answer to it.
inline constexpr std::size_t MAX_SNMP_BINDINGS = 64;

struct SnmpGetRequest {
    SnmpVersion version = SnmpVersion::v2c;
    std::string community;
    std::int32_t request_id = 0;
    std::vector<std::string> oids;
};

// std::invalid_argument for an OID text that is not dotted decimal.
std::vector<std::byte> encode_snmp_get(const SnmpGetRequest& request);

struct SnmpVarBind {
    std::string oid;
    // The raw bytes of an OCTET STRING; nothing for NULL, noSuchObject, noSuchInstance,
    // endOfMibView and every other type.
    std::optional<std::string> value;
};

struct SnmpResponse {
    SnmpVersion version = SnmpVersion::v2c;
    std::string community;
    std::int32_t request_id = 0;
    std::int32_t error_status = 0;
    std::int32_t error_index = 0;
    std::vector<SnmpVarBind> bindings;
};

// DecodeError for anything but one well-formed GetResponse-PDU filling the datagram.
SnmpResponse decode_snmp_response(std::span<const std::byte> datagram);

}  // namespace identify
