#pragma once
// IEEE 1284 device IDs ("MFG:Acme;MDL:LaserWriter 9;CMD:PCL,PJL;"), as printers return them over
// SNMP and IPP.

#include <string>
#include <string_view>

namespace identify {

struct DeviceId {
    std::string manufacturer;
    std::string model;
    std::string command_set;
    std::string description;
    std::string compatible_id{};  // CID: the compatible ID Windows builds "1284_CID_..." from
};

// Keys short or long (MFG/MANUFACTURER, MDL/MODEL, CMD/COMMAND SET, DES/DESCRIPTION) and CID, any case,
// trimmed; values trimmed, the first of a repeated key kept. Tolerates a missing final ';', text
// after a NUL (firmware that pads its buffer), and the two leading big-endian length bytes some
// printers send when they give the length of the whole (with or without themselves). Never throws.
DeviceId parse_device_id(std::string_view text);

}  // namespace identify
