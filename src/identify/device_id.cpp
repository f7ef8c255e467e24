#include "identify/device_id.h"

#include <algorithm>

#include "text/ascii_case.h"
#include "text/whitespace.h"

namespace identify {

namespace {

std::string_view without_length_prefix(std::string_view text)
{
    if (text.size() < 2) return text;
    const std::size_t stated =
        (static_cast<std::size_t>(static_cast<unsigned char>(text[0])) << 8) | static_cast<unsigned char>(text[1]);
    return stated == text.size() || stated == text.size() - 2 ? text.substr(2) : text;
}

std::string* field_for(DeviceId& id, std::string_view key)
{
    if (key == "MFG" || key == "MANUFACTURER") return &id.manufacturer;
    if (key == "MDL" || key == "MODEL") return &id.model;
    if (key == "CMD" || key == "COMMAND SET") return &id.command_set;
    if (key == "DES" || key == "DESCRIPTION") return &id.description;
    if (key == "CID") return &id.compatible_id;
    return nullptr;
}

}  // namespace

DeviceId parse_device_id(std::string_view text)
{
    text = without_length_prefix(text);
    text = text.substr(0, text.find('\0'));
    DeviceId id;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(';'), text.size());
        const std::string_view pair = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t colon = pair.find(':');
        if (colon == std::string_view::npos) continue;
        std::string* const field = field_for(id, text::ascii_upper(text::trim(pair.substr(0, colon))));
        if (field != nullptr && field->empty()) *field = text::trim(pair.substr(colon + 1));
    }
    return id;
}

}  // namespace identify
