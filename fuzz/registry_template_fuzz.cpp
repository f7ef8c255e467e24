// The registry template personalised with a printer name that passes validation: the file is
// UTF-16LE with a byte-order mark, CR LF only, and holds as many lines as the template, so the name
// never starts a new line in what reg.exe reads. The same file for another user's hive has the
// same lines, and none of its key lines is left under the current user. The input is the name, then
// the template's bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "drivers/text_decoding.h"
#include "fuzz_checks.h"
#include "install/input_validation.h"
#include "install/registry_templates.h"
#include "text/utf8.h"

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

    const std::string for_user = install::registry_file_content(template_text, "New_Printer", name, "S-1-5-21-1-2-3-4");
    const std::string user_text = text::from_utf16(utf16le_units(std::string_view(for_user).substr(2)));
    std::size_t user_lines = 1;
    std::size_t start = 0;
    while (start <= user_text.size()) {
        const std::size_t end = std::min(user_text.find('\n', start), user_text.size());
        std::string line = user_text.substr(start, end - start);
        const std::size_t at = line.find_first_not_of(" \t");
        if (at != std::string::npos && line[at] == '[') {
            std::string path = line.substr(at + 1 + (at + 1 < line.size() && line[at + 1] == '-' ? 1 : 0));
            for (char& c : path) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            for (const std::string root : {"HKEY_CURRENT_USER", "HKCU"}) {
                const bool under = path.starts_with(root) &&
                                   (path.size() == root.size() || path[root.size()] == '\\' || path[root.size()] == ']');
                fuzz::expect(!under, "a key line left under the current user", fuzz::shown(line));
            }
        }
        if (end == user_text.size()) break;
        ++user_lines;
        start = end + 1;
    }
    fuzz::expect(user_lines == template_lines, "the hive rewrite changed the number of lines");
    return 0;
}
