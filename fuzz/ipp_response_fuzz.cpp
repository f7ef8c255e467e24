// IPP answers of any bytes: the decoder refuses with DecodeError or keeps only values within the
// bounds of the standard, and a Get-Printer-Attributes request made of what it kept reads back.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "identify/decode_error.h"
#include "identify/ipp_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    identify::IppResponse response;
    try {
        response = identify::decode_ipp_response(std::as_bytes(std::span(data, size)));
    } catch (const identify::DecodeError&) {
        return 0;
    }
    std::vector<std::string> names;
    std::string uri;
    for (const auto& [name, value] : response.printer_attributes) {
        fuzz::expect(!name.empty() && name.size() <= identify::MAX_IPP_NAME, "names within the bound", name);
        fuzz::expect(value.size() <= identify::MAX_IPP_VALUE, "values within the bound", name);
        names.push_back(name);
        if (uri.empty()) uri = value;
    }
    const std::vector<std::byte> request = identify::encode_get_printer_attributes(response.request_id, uri, names);
    const identify::IppResponse again = identify::decode_ipp_response(request);
    fuzz::expect(again.version_major == 1 && again.version_minor == 1, "IPP/1.1");
    fuzz::expect(again.status_code == identify::IPP_OPERATION_GET_PRINTER_ATTRIBUTES, "the operation reads back");
    fuzz::expect(again.request_id == response.request_id, "the request id reads back");
    fuzz::expect(again.printer_attributes.empty(), "a request holds no printer attributes");
    return 0;
}
