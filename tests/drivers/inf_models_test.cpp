#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "drivers/inf_models.h"
#include "fixtures/captured_log.h"
#include "fixtures/scratch_folder.h"
#include "text/path_text.h"
#include "text/utf8.h"

namespace drivers {

void PrintTo(const ModelLine& line, std::ostream* out)
{
    *out << line.name << " =";
    for (const std::string& id : line.ids) *out << " [" << id << "]";
}

}  // namespace drivers

namespace {

using namespace std::string_literals;
using Names = std::vector<std::string>;
using testing_support::CapturedLog;
using testing_support::ScratchFolder;

Names models_in(const std::string& bytes)
{
    const ScratchFolder folder;
    const std::filesystem::path inf = folder.path() / "driver.inf";
    testing_support::write_file(inf, bytes);
    return drivers::parse_inf_for_models(inf);
}

// The byte count decides whether an 8-bit file that is not UTF-8 can pass as UTF-16LE.
std::string odd_length(std::string bytes)
{
    if (bytes.size() % 2 == 0) bytes += '\n';
    return bytes;
}

std::string even_length(std::string bytes)
{
    if (bytes.size() % 2 != 0) bytes += '\n';
    return bytes;
}

std::string utf16_bytes(const std::string& utf8, bool big_endian)
{
    std::string out;
    for (const char16_t unit : text::to_utf16(utf8)) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += big_endian ? high : low;
        out += big_endian ? low : high;
    }
    return out;
}

TEST(ParseInfForModels, KeepsOnlyModelLines)
{
    struct Case {
        std::string line;
        Names names;
    };
    const Case cases[] = {
        {"    \"Model A\" = INSTALL_A, USBPRINT\\ZorvaneMX_A1B2", {"Model A"}},
        {"\"Model A\"=INSTALL_A", {"Model A"}},
        {"\"Model A\" =", {"Model A"}},
        {"\"Model A\", INSTALL_A", {}},
        {"\"Model 100%\" = INSTALL_A", {}},
        {"\"%ModelA%\" = INSTALL_A", {}},
        {"\"AB\" = INSTALL_A", {}},
        {"\"  AB  \" = INSTALL_A", {}},
        {"\"ABC\" = INSTALL_A", {"ABC"}},
        // Three code points in eight bytes, then two in five: lengths count characters.
        {"\"\xC3\x84\xE2\x82\xAC\xE4\xB8\xAD\" = x", {"\xC3\x84\xE2\x82\xAC\xE4\xB8\xAD"}},
        {"\"\xC3\x84\xE2\x82\xAC\" = x", {}},
        {"DriverVer = \"Model A\"", {}},
        {"; \"Model A\" = INSTALL_A", {}},
        {"x \"Model A\" = INSTALL_A", {}},
        {"\"\" = x", {}},
        {"\"   \" = x", {}},
        {"\"Model \"A\" = x", {}},
        // Tab, no-break space, ideographic space before; em space before the equals sign.
        {"\t\xC2\xA0\xE3\x80\x80\"Model A\"\xE2\x80\x83= x", {"Model A"}},
        {"\"\xE3\x80\x80Model A\xC2\xA0\" = x", {"Model A"}},
        // A zero-width space is not white space.
        {"\xE2\x80\x8B\"Model A\" = x", {}},
    };
    const CapturedLog log;
    for (const Case& c : cases) {
        EXPECT_EQ(models_in("[Models]\r\n" + c.line + "\r\n"), c.names) << c.line;
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST(ParseInfForModels, EveryLineBoundaryStartsALine)
{
    const std::string content =
        "\"Model 01\"=a\x0B\"Model 02\"=b\x0C\"Model 03\"=c\x1C\"Model 04\"=d\x1D\"Model 05\"=e\x1E"
        "\"Model 06\"=f\xC2\x85\"Model 07\"=g\xE2\x80\xA8\"Model 08\"=h\xE2\x80\xA9\"Model 09\"=i\r"
        "\"Model 10\"=j\r\n\"Model 11\"=k\n\"Model 12\"=l\n"
        // U+001F is white space but no boundary, so this model line does not begin a line.
        "key\x1F\"Model 13\"=m\n";
    EXPECT_EQ(models_in(content), (Names{"Model 01", "Model 02", "Model 03", "Model 04", "Model 05", "Model 06",
                                         "Model 07", "Model 08", "Model 09", "Model 10", "Model 11", "Model 12"}));
}

TEST(ParseInfForModels, NamesOnceInCodePointOrder)
{
    const std::string content =
        "\"model a\"=1\n\"Model A\"=1\n  \"Model A\"  =  2\n\"MODEL A\"=1\n\"Model A2\"=1\n\"Zeta\"=1\n"
        "\"alpha\"=1\n\"\xC3\x89mile\"=1\n\"\xF0\x9F\x96\xA8 Printer\"=1\n\"\xEF\xBD\x81\x62\x63\"=1\n";
    // U+FF41 before U+1F5A8, although UTF-16 code units would order them the other way round.
    EXPECT_EQ(models_in(content), (Names{"MODEL A", "Model A", "Model A2", "Zeta", "alpha", "model a",
                                         "\xC3\x89mile", "\xEF\xBD\x81\x62\x63", "\xF0\x9F\x96\xA8 Printer"}));
}

TEST(ParseInfForModels, SameNamesInEveryUnicodeForm)
{
    const std::string content = "[Models]\r\n\"Zorvane MX\xC2\xAE 500\" = MX500, USBPRINT\\MX500\r\n"
                                "  \"\xF0\x9F\x96\xA8 Zorvane \xC3\x84rger\"=B\r\n\"%KeyName%\"=C\r\n";
    const Names expected = {"Zorvane MX\xC2\xAE 500", "\xF0\x9F\x96\xA8 Zorvane \xC3\x84rger"};
    EXPECT_EQ(models_in(content), expected) << "UTF-8";
    EXPECT_EQ(models_in("\xEF\xBB\xBF" + content), expected) << "UTF-8 with mark";
    EXPECT_EQ(models_in("\xFF\xFE" + utf16_bytes(content, false)), expected) << "UTF-16LE with mark";
    EXPECT_EQ(models_in("\xFE\xFF" + utf16_bytes(content, true)), expected) << "UTF-16BE with mark";
}

TEST(ParseInfForModels, EightBitFilesAndTheirByteCount)
{
    const std::string registered = "[Models]\n\"Zorvane MX\xAE 500\" = MX500\n";
    // 0xD8 at offset 7 makes an unpaired surrogate of the UTF-16LE reading.
    const std::string surrogate_byte = "\"Model \xD8\"=x";
    ASSERT_EQ(surrogate_byte.find('\xD8') % 2, 1u);
    struct Case {
        const char* why;
        std::string bytes;
        Names names;
    };
    const Case cases[] = {
        {"odd length: Windows-1252", odd_length(registered), {"Zorvane MX\xC2\xAE 500"}},
        {"even length: UTF-16LE, no quotes", even_length(registered), {}},
        {"even length with unpaired surrogate: Windows-1252", even_length(surrogate_byte), {"Model \xC3\x98"}},
        {"0x81, odd length: ISO-8859-1", odd_length("\"Zorvane\x81MX\" = MX\n"), {"Zorvane\xC2\x81MX"}},
        {"UTF-16LE ASCII without mark: UTF-8 with NULs", utf16_bytes("\"Model A\"=x\r\n", false), {}},
        {"empty file", "", {}},
    };
    const CapturedLog log;
    for (const Case& c : cases) {
        EXPECT_EQ(models_in(c.bytes), c.names) << c.why;
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST(ParseInfForModels, Byte85BreaksTheLineOnlyInLatin1)
{
    // Windows-1252 reads 0x85 as U+2026, part of the line and here of the name.
    EXPECT_EQ(models_in(odd_length("\"Model A\x85\"=x\x85\"Model B\"=y")), Names{"Model A\xE2\x80\xA6"});
    // 0x81 makes Windows-1252 refuse; ISO-8859-1 reads 0x85 as U+0085, a line boundary.
    EXPECT_EQ(models_in(odd_length("; \x81\n\"Model A\"=x\x85\"Model B\"=y")), (Names{"Model A", "Model B"}));
}

TEST(ParseInfForModels, LongLinesNeitherCrashNorLoseNames)
{
    const std::string long_name(100'000, 'N');
    const std::string mebibyte(1 << 20, 'x');
    EXPECT_EQ(models_in("\"Model A\" = " + mebibyte), Names{"Model A"});
    EXPECT_EQ(models_in("\"" + mebibyte), Names{});
    EXPECT_EQ(models_in(std::string(1 << 20, ' ') + "\"Model A\" = x\n\"" + long_name + "\" = y\n"),
              (Names{"Model A", long_name}));
}

TEST(ParseInfForModels, UnreadableFileGivesOneWarningAndNoNames)
{
    const ScratchFolder folder;
    const std::filesystem::path folder_as_inf = folder.path() / "folder.inf";
    std::filesystem::create_directory(folder_as_inf);

    for (const std::filesystem::path& inf : {folder.path() / "missing.inf", folder_as_inf}) {
        const CapturedLog log;
        Names names{"left over"};
        EXPECT_NO_THROW(names = drivers::parse_inf_for_models(inf));
        EXPECT_TRUE(names.empty());
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("WARNING: Failed to parse INF " + text::path_utf8(inf) + ": Cannot read file "))
            << lines[0];
    }
}

using Lines = std::vector<drivers::ModelLine>;

TEST(ModelLinesIn, TheIdsAfterTheInstallSection)
{
    struct Case {
        std::string line;
        Names ids;
    };
    const std::string longest(drivers::MAX_HARDWARE_ID_LENGTH, 'I');
    const Case cases[] = {
        {"\"Model A\" = INSTALL_A, USBPRINT\\QELMX-3050677C, WSDPRINT\\QELMX-3050677C",
         {"USBPRINT\\QELMX-3050677C", "WSDPRINT\\QELMX-3050677C"}},
        {"\"Model A\" = INSTALL_A", {}},
        {"\"Model A\" =", {}},
        {"\"Model A\" = INSTALL_A,\tHWID_1 ,, \xC2\xA0, 1284_CID_QEL_MX_PCL6 ", {"HWID_1", "1284_CID_QEL_MX_PCL6"}},
        {"\"Model A\" = INSTALL_A, HWID_1 ; HWID_2, in a comment", {"HWID_1"}},
        {"\"Model A\" = INSTALL_A, \"HW;ID, 1\", HWID_2", {"HW;ID, 1", "HWID_2"}},
        {"\"Model A\" = INSTALL_A, HWID_1, hwid_1, HWID_2, HWID_1", {"HWID_1", "HWID_2"}},
        {"\"Model A\" = INSTALL_A, " + longest + ", " + longest + "I, HWID_2", {longest, "HWID_2"}},
        {"\"Model A\" = \"INSTALL, A\", HWID_1", {"HWID_1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drivers::model_lines_in("[QEL.NTamd64]\r\n" + c.line + "\r\n"), (Lines{{"Model A", c.ids}})) << c.line;
    }
}

// The same names as model_names_in, in its order, each with the IDs of all its lines.
TEST(ModelLinesIn, OneEntryPerOfferedNameWithTheIdsOfAllItsLines)
{
    std::string content =
        "[QEL.NTamd64]\n\"QEL MX-2650\" = A, ID_2650\n\"QEL MX-3050\" = A, ID_3050\n%KEY% = A, ID_KEY\n"
        "\"AB\" = A, ID_AB\n[QEL.NTarm64]\n  \"QEL MX-3050\"= B, ID_3050, ID_3050_ARM\n";
    for (int i = 0; i < 40; ++i) content += "\"QEL MX-2650\" = A, ID_" + std::to_string(i) + "\n";
    const Lines lines = drivers::model_lines_in(content);
    Names names;
    for (const drivers::ModelLine& line : lines) names.push_back(line.name);
    EXPECT_EQ(names, drivers::model_names_in(content));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].ids, (Names{"ID_3050", "ID_3050_ARM"}));
    ASSERT_EQ(lines[0].ids.size(), drivers::MAX_IDS_PER_MODEL);
    EXPECT_EQ(lines[0].ids.front(), "ID_2650");
    EXPECT_EQ(lines[0].ids.back(), "ID_" + std::to_string(drivers::MAX_IDS_PER_MODEL - 2));

    // From a file, as parse_inf_for_models reads it.
    const ScratchFolder folder;
    const std::filesystem::path inf = folder.path() / "driver.inf";
    testing_support::write_file(inf, "\xFF\xFE" + utf16_bytes("\"QEL MX-3050\" = A, USBPRINT\\QELMX-3050677C\r\n", false));
    EXPECT_EQ(drivers::parse_inf_for_model_lines(inf), (Lines{{"QEL MX-3050", {"USBPRINT\\QELMX-3050677C"}}}));
}

// A file far beyond any real INF is skipped unread: one WARNING that says so, no names.
TEST(ParseInfForModels, FileOverTheSizeLimitIsSkippedWithAWarning)
{
    const ScratchFolder folder;
    const std::filesystem::path inf = folder.path() / "huge.inf";
    testing_support::write_file(inf, "\"Model A\" = x\n");
    std::filesystem::resize_file(inf, std::uintmax_t{70} << 20);  // sparse where the system allows

    const CapturedLog log;
    EXPECT_EQ(drivers::parse_inf_for_models(inf), Names{});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"WARNING: Skipped INF " + text::path_utf8(inf) +
                                                    ": it holds 70 MiB, more than the 64 MiB an INF file may hold"});
}

}  // namespace
