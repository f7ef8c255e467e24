/*
 * Pins down how drivers::read_text_with_fallbacks turns the bytes of a file into UTF-8 text. Each
 * sample goes through a real file, so the reading, the choice of encoding and the line-end
 * conversion are tested together. The expected results show the order of choice: a byte order
 * mark, then UTF-8, then UTF-16LE for an even count, then Windows-1252, and ISO-8859-1 for what
 * that leaves undefined. A path that cannot be read must instead raise a system_error at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "drivers/text_decoding.h"
#include "fixtures/scratch_folder.h"
#include "text/path_text.h"
#include "text/utf8.h"

namespace {

using namespace std::string_literals;
using testing_support::ScratchFolder;

std::string read_as_text(const std::string& bytes)
{
    // The folder must outlive the read, since the sample file lies in it.
    const ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "sample.inf";
    testing_support::write_file(file, bytes);
    return drivers::read_text_with_fallbacks(file);
}

TEST(ReadTextWithFallbacks, FirstEncodingThatAcceptsAllBytesWins)
{
    struct Case {
        const char* why;
        std::string bytes;
        std::string text;
    };
    // The s suffix keeps embedded NULs, at which a plain literal would end. Literals are split
    // where a hex escape would otherwise swallow the next letter. Example without a mark: AE 41 is
    // not UTF-8 but is even, so it is the UTF-16LE unit 0x41AE, in UTF-8 E4 86 AE.
    const Case cases[] = {
        {"empty: UTF-8", "", ""},
        {"ASCII: UTF-8", "abc", "abc"},
        {"UTF-8 mark removed", "\xEF\xBB\xBF" "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"only the first UTF-8 mark removed", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        {"UTF-8 four-byte form", "\xF0\x9F\x96\xA8", "\xF0\x9F\x96\xA8"},
        {"little-endian mark", "\xFF\xFE" "A\0\xE9\0"s, "A\xC3\xA9"},
        {"big-endian mark", "\xFE\xFF" "\0A\0\xE9"s, "A\xC3\xA9"},
        {"surrogate pair after mark", "\xFF\xFE\x3D\xD8\xA8\xDD", "\xF0\x9F\x96\xA8"},
        {"mark alone", "\xFF\xFE", ""},
        {"second mark is text", "\xFF\xFE\xFF\xFE", "\xEF\xBB\xBF"},
        {"even, not UTF-8, no mark: UTF-16LE", "\xAE" "A", "\xE4\x86\xAE"},
        {"UTF-16LE ASCII without mark is UTF-8 with NULs", "A\0B\0"s, "A\0B\0"s},
        {"above U+10FFFF, even: UTF-16LE", "\xF4\x90\x80\x80", "\xE9\x83\xB4\xE8\x82\x80"},
        {"overlong form, odd: Windows-1252", "\xC0\xAF" "A", "\xC3\x80\xC2\xAF" "A"},
        {"encoded surrogate, odd: Windows-1252", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"truncated sequence, odd: Windows-1252", "ab\xC3", "ab\xC3\x83"},
        {"one byte is odd for UTF-16: Windows-1252", "\xE9", "\xC3\xA9"},
        {"mark with odd count: Windows-1252", "\xFF\xFE" "A\0B"s, "\xC3\xBF\xC3\xBE" "A\0B"s},
        {"unpaired high surrogate after mark: Windows-1252", "\xFF\xFE\x00\xD8" "A\0"s,
         "\xC3\xBF\xC3\xBE\0\xC3\x98" "A\0"s},
        {"lone low surrogate after mark: Windows-1252", "\xFF\xFE\x00\xDC"s, "\xC3\xBF\xC3\xBE\0\xC3\x9C"s},
        {"high surrogate as last unit, no mark: Windows-1252", "A\xD8", "A\xC3\x98"},
        {"undefined Windows-1252 byte: ISO-8859-1", "\x81\xFF\xFF", "\xC2\x81\xC3\xBF\xC3\xBF"},
        {"CR LF and lone CR become LF", "a\r\nb\rc\n\r\r\nd", "a\nb\nc\n\n\nd"},
        {"line ends of UTF-16 text", "\xFF\xFE" "a\0\r\0\n\0b\0\r\0"s, "a\nb\n"},
        {"NEL and LS are not line ends here", "a\xC2\x85" "b\xE2\x80\xA8", "a\xC2\x85" "b\xE2\x80\xA8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_as_text(c.bytes), c.text) << c.why;
    }
}

TEST(ReadTextWithFallbacks, Windows1252UpperControlRangeAndItsUndefinedBytes)
{
    // The 27 defined bytes of 0x80-0x9F: an odd count and not UTF-8, so Windows-1252 reads them.
    std::string defined;
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        if (byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D)
            defined += static_cast<char>(byte);
    }
    EXPECT_EQ(read_as_text(defined),
              text::from_u32(U"\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D"
                             U"\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E"
                             U"\u0178"));

    // Three bytes rule out UTF-16, and the closing E9 is no continuation byte, which rules out
    // UTF-8. The undefined middle byte then rules out Windows-1252, so each byte becomes the code
    // point of the same value.
    for (const char32_t undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const std::string bytes = "\xE9"s + static_cast<char>(undefined) + "\xE9";
        EXPECT_EQ(read_as_text(bytes), text::from_u32(std::u32string{0xE9, undefined, 0xE9})) << std::hex << static_cast<unsigned>(undefined);
    }
}

TEST(ReadTextWithFallbacks, UnreadablePathFailsAtOnceNamingThePath)
{
    const ScratchFolder folder;
    // A folder with the name of an INF file: the path exists, yet reading it must fail with its
    // own reason.
    const std::filesystem::path a_folder = folder.path() / "x64.inf";
    std::filesystem::create_directory(a_folder);

    struct Case {
        std::filesystem::path path;
        std::errc reason;
    };
    const Case cases[] = {
        {folder.path() / text::utf8_path("Z\xC3\xBCrich.inf"), std::errc::no_such_file_or_directory},
        {a_folder, std::errc::is_a_directory},
    };
    for (const Case& c : cases) {
        try {
            drivers::read_text_with_fallbacks(c.path);
            ADD_FAILURE() << "no error for " << text::path_utf8(c.path);
        } catch (const std::system_error& error) {
            // The comparison with std::errc goes by error condition, so the platform's own error
            // codes match if they map to it.
            EXPECT_EQ(error.code(), c.reason) << error.what();
            EXPECT_NE(std::string(error.what()).find(text::path_utf8(c.path)), std::string::npos) << error.what();
        }
    }
}

}  // namespace
