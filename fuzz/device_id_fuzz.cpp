// Device IDs and reported texts of any bytes: parsing never throws, its fields hold no separator
// and no blank at either end and read back the same when written again; reported_text always
// gives bounded, valid UTF-8 without controls or doubled blanks, and is the same when applied again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "identify/device_id.h"
#include "identify/reported_text.h"

namespace {

void check_shown(std::string_view raw)
{
    const std::string shown = identify::reported_text(raw);
    const std::string detail = fuzz::shown(shown);
    fuzz::expect(fuzz::is_valid_utf8(shown), "valid UTF-8", detail);
    std::size_t code_points = 0;
    bool c0 = false;
    bool c1 = false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto b = static_cast<unsigned char>(shown[i]);
        if ((b & 0xC0) != 0x80) ++code_points;
        c0 = c0 || b < 0x20 || b == 0x7F;
        c1 = c1 || (b == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) <= 0x9F);
    }
    fuzz::expect(!c0, "no C0 control or DEL", detail);
    fuzz::expect(!c1, "no C1 control", detail);
    fuzz::expect(code_points <= identify::MAX_REPORTED_TEXT, "bounded", detail);
    fuzz::expect(!shown.starts_with(' ') && !shown.ends_with(' '), "trimmed", detail);
    fuzz::expect(shown.find("  ") == std::string::npos, "blanks collapsed", detail);
    fuzz::expect(identify::reported_text(shown) == shown, "applied again, the same", detail);
}

void check_field(const std::string& field)
{
    fuzz::expect(field.find(';') == std::string::npos && field.find('\0') == std::string::npos, "no separator", field);
    fuzz::expect(field.empty() || (field.front() != ' ' && field.back() != ' '), "trimmed", field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    identify::DeviceId id;
    try {
        id = identify::parse_device_id(text);
    } catch (...) {
        fuzz::fail("parse_device_id threw", fuzz::shown(text));
    }
    for (const std::string* field : {&id.manufacturer, &id.model, &id.command_set, &id.description, &id.compatible_id}) {
        check_field(*field);
        check_shown(*field);
    }
    const std::string written =
        "MFG:" + id.manufacturer + ";MDL:" + id.model + ";CMD:" + id.command_set + ";DES:" + id.description + ";CID:" + id.compatible_id + ";";
    const identify::DeviceId again = identify::parse_device_id(written);
    fuzz::expect(again.manufacturer == id.manufacturer && again.model == id.model &&
                     again.command_set == id.command_set && again.description == id.description &&
                     again.compatible_id == id.compatible_id,
                 "written again, the same fields", fuzz::shown(written));
    check_shown(text);
    return 0;
}
