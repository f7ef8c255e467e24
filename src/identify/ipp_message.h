#pragma once
// IPP/1.1 over HTTP, only Get-Printer-Attributes: the request is written exactly, the answer read
// from any bytes with every length and count bounded.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace identify {

inline constexpr std::string_view IPP_CONTENT_TYPE = "application/ipp";
inline constexpr std::uint16_t IPP_OPERATION_GET_PRINTER_ATTRIBUTES = 0x000B;
// The longest value the standard allows (text, uri, octetString); a longer value is skipped, not
// refused, so that one oversized attribute does not cost the printer's whole answer.
inline constexpr std::size_t MAX_IPP_VALUE = 1023;
inline constexpr std::size_t MAX_IPP_NAME = 255;
// Attribute values of every group and collection together; a printer's full answer has hundreds.
inline constexpr std::size_t MAX_IPP_VALUES = 4096;
inline constexpr std::size_t MAX_IPP_COLLECTION_DEPTH = 8;

// std::invalid_argument when the printer URI or a requested keyword is longer than its syntax
// allows or a keyword is empty.
std::vector<std::byte> encode_get_printer_attributes(std::int32_t request_id, std::string_view printer_uri,
                                                     const std::vector<std::string>& requested_attributes);

struct IppResponse {
    int version_major = 0;
    int version_minor = 0;
    int status_code = 0;
    std::int32_t request_id = 0;
    // The first value of each text, name, keyword, uri, charset, language and media-type attribute
    // of the printer-attributes group(s), raw bytes; the first of a repeated attribute counts.
    std::map<std::string, std::string> printer_attributes;
};

// DecodeError when the bytes are not an IPP response or exceed the bounds above (a value longer
// than MAX_IPP_VALUE is left out instead).
IppResponse decode_ipp_response(std::span<const std::byte> body);

}  // namespace identify
