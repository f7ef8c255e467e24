// PowerShell's serialised error stream: the decoder never throws, gives valid UTF-8 for valid
// UTF-8, and hands back unchanged a stream that does not begin with the marker line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/clixml_error_text.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    // An exception escaping here ends the run as a finding.
    const std::string text = commands::clixml_error_text(stream);
    if (fuzz::is_valid_utf8(stream)) {
        fuzz::expect(fuzz::is_valid_utf8(text), "valid UTF-8 in, invalid out", fuzz::shown(text));
    }
    if (!stream.starts_with("#< CLIXML")) fuzz::expect(text == stream, "a stream without the marker was changed");
    return 0;
}
