#pragma once
// The BER pieces an SNMP GET is made of, always in their shortest (DER-like) form.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace identify::ber {

inline constexpr std::byte TAG_INTEGER{0x02};
inline constexpr std::byte TAG_OCTET_STRING{0x04};
inline constexpr std::byte TAG_NULL{0x05};
inline constexpr std::byte TAG_OID{0x06};
inline constexpr std::byte TAG_SEQUENCE{0x30};

// Tag, definite length and contents.
std::vector<std::byte> tlv(std::byte tag, std::span<const std::byte> contents);
std::vector<std::byte> integer(std::int32_t value);
std::vector<std::byte> octet_string(std::string_view bytes);
// Dotted decimal text ("1.3.6.1.2.1.1.1.0"); std::invalid_argument when it is not an OID.
std::vector<std::byte> oid(std::string_view dotted);

void append(std::vector<std::byte>& out, std::span<const std::byte> more);

}  // namespace identify::ber
