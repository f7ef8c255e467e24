// The registry template personalised with a printer name that passes validation: the file is
// UTF-16LE with a byte-order mark, CR LF only, and holds as many lines as the template, so the name
// never starts a new line in what reg.exe reads. The input is the name, then the template's bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "drivers/text_decoding.h"
#include "fuzz_checks.h"
#include "install/input_validation.h"
#include "install/registry_templates.h"

namespace {

std::u16string utf16le_units(std::string_view bytes)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    const std::string name = provider.ConsumeRandomLengthString(300);
    if (install::validate_inputs(name, "printer-7", "lp1", "LPR")) return 0;
    const std::string template_text = drivers::decode_with_fallbacks(provider.ConsumeRemainingBytesAsString());

    const std::string bytes = install::registry_file_content(template_text, "New_Printer", name);
    fuzz::expect(bytes.starts_with("\xFF\xFE"), "no UTF-16LE byte-order mark");
    fuzz::expect(bytes.size() % 2 == 0, "an odd number of bytes");
    const std::u16string units = utf16le_units(std::string_view(bytes).substr(2));

    std::size_t lines = 1;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            fuzz::expect(i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF,
                         "a lone high surrogate");
            ++i;
            continue;
        }
        fuzz::expect(!(u >= 0xDC00 && u <= 0xDFFF), "a lone low surrogate");
        if (u == u'\r') {
            fuzz::expect(i + 1 < units.size() && units[i + 1] == u'\n', "a CR without LF");
            ++lines;
            ++i;
        } else {
            fuzz::expect(u != u'\n', "an LF without CR");
        }
    }
    std::size_t template_lines = 1;
    for (const char c : template_text) template_lines += c == '\n' ? 1 : 0;
    fuzz::expect(lines == template_lines, "the printer name changed the number of lines", fuzz::shown(name));
    return 0;
}
