#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "install/host_address.h"
#include "install/input_validation.h"

namespace {

using install::validate_inputs;

const std::string INVALID_CHARS = "Printer name contains invalid characters: \\ / : * ? \" < > | ,";
const std::string BAD_HOST = "Enter a valid IP address or hostname.";
const std::string BAD_QUEUE = "Queue name may only contain letters, numbers, dots, underscores, and hyphens.";

std::string repeat(std::string_view piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(ValidateInputs, ReturnsTheFirstFailingCheck)
{
    struct Case {
        std::string printer_name, host, queue_name, protocol;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"Office", "192.168.1.10", "lp1", "LPR", std::nullopt},
        {"", "", "", "LPR", "Please enter the printer name."},
        {"", "192.168.1.10", "lp1", "LPR", "Please enter the printer name."},
        {repeat("a", 220), "h", "lp1", "LPR", std::nullopt},
        {repeat("a", 221), "h", "lp1", "LPR", "Printer name is too long."},
        // Counted in code points, not bytes: 220 two-byte letters pass.
        {repeat("\u00e4", 220), "h", "lp1", "LPR", std::nullopt},
        {repeat("\u00e4", 221), "h", "lp1", "LPR", "Printer name is too long."},
        // Too long is reported before a bad character.
        {repeat("a", 220) + "/", "h", "lp1", "LPR", "Printer name is too long."},
        {"a/b", "h", "lp1", "LPR", INVALID_CHARS},
        {"a\"b", "h", "lp1", "LPR", INVALID_CHARS},
        {"Office", "", "lp1", "LPR", "Please enter the printer IP address or hostname."},
        {"Office", "-printer", "lp1", "LPR", BAD_HOST},
        {"Office", "h", "", "LPR", "Please enter the queue name for LPR printing."},
        {"Office", "h", "lp 1", "LPR", BAD_QUEUE},
        {"Office", "h", repeat("q", 127), "LPR", std::nullopt},
        {"Office", "h", repeat("q", 128), "LPR", BAD_QUEUE},
        {"Office", "h", "a.b_c-D9", "LPR", std::nullopt},
        {"Office", "h", "lp\u00e4", "LPR", BAD_QUEUE},
        // Queue checks belong to LPR only.
        {"Office", "h", "", "RAW", std::nullopt},
        {"Office", "h", "not a queue", "RAW", std::nullopt},
        {"Office", "h", "", "lpr", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validate_inputs(c.printer_name, c.host, c.queue_name, c.protocol), c.message)
            << "printer '" << c.printer_name << "' host '" << c.host << "' queue '" << c.queue_name << "'";
    }
}

TEST(ValidateInputs, RefusesEveryForbiddenCharacterAndEveryControlCharacter)
{
    std::vector<std::string> refused;
    for (const char c : std::string_view("\\/:*?\"<>|,")) refused.emplace_back(1, c);
    for (char32_t c = 0; c <= 0x1F; ++c) refused.emplace_back(1, static_cast<char>(c));
    refused.emplace_back("\x7F");
    for (const char* c : {"\u0080", "\u0085", "\u009F", "\u2028", "\u2029"}) refused.emplace_back(c);
    for (const std::string& bad : refused) {
        EXPECT_EQ(validate_inputs("Of" + bad + "fice", "h", "lp1", "LPR"), INVALID_CHARS)
            << "code unit " << static_cast<int>(static_cast<unsigned char>(bad[0]));
    }
    // Harmless in a registry script and allowed: brackets, equals, semicolon, apostrophes, blanks.
    for (const char* good : {"[Office]", "a=b", "a;b", "O'Neil", "O\u2019Neil", "Front desk", "\u00a0x\u00a0"}) {
        EXPECT_EQ(validate_inputs(good, "h", "lp1", "LPR"), std::nullopt) << good;
    }
}

TEST(IsValidHost, AcceptsAddressLiteralsAndHostNames)
{
    const std::string label63 = repeat("a", 63);
    // Four labels of 63 and a total of 253 (63*3 + 61 + 3 dots).
    const std::string name253 = label63 + "." + label63 + "." + label63 + "." + repeat("b", 61);
    ASSERT_EQ(name253.size(), 253u);
    const std::string accepted[] = {
        "192.168.1.10", " 192.168.1.10 ", "\t10.0.0.1\u3000", "0.0.0.0", "255.255.255.255",
        // Dotted digits are host names by the label rules, whatever their value.
        "256.1.1.1", "1.2.3", "01.02.03.04", "999",
        "printer-01.office.example", "a.-b", "a-b.c", "x", "123", label63, label63 + ".com", name253,
        "::", "::1", "1::", "1::2", "1:2:3:4:5:6:7:8", "ABCD:ef01:2345:6789:abcd:EF01:2345:6789",
        "1:2:3:4:5:6:7::", "::2:3:4:5:6:7:8", "1:2:3::6:7:8", "::ffff:1.2.3.4", "1:2:3:4:5:6:1.2.3.4",
        "::1.2.3.4", "64:ff9b::255.255.255.255",
        "fe80::1%12", "fe80::1%eth0", "fe80::1%a b", "::1%\u00e4",
    };
    for (const std::string& host : accepted) EXPECT_TRUE(install::is_valid_host(host)) << host;
}

TEST(IsValidHost, RefusesEverythingElse)
{
    const std::string label63 = repeat("a", 63);
    const std::string name254 = label63 + "." + label63 + "." + label63 + "." + repeat("b", 62);
    ASSERT_EQ(name254.size(), 254u);
    const std::string refused[] = {
        "", "   ", "-printer", "-a.b", "printer-", "a.b-", "a-.b", "a..b", ".a", "a.", "a_b", "a b",
        repeat("a", 64), "x." + repeat("a", 64), name254, "dr\u00fccker", "printer\u2019s",
        "2001:db8::1/64", "2001:db8::1%x/64", "fe80::1%", "fe80::1%a%b", "%eth0", ":::", "1:::2", "1::2::3",
        ":1::2", "1::2:", ":1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8:", "1:2:3:4:5:6:7", "1:2:3:4:5:6:7:8:9",
        "1:2:3:4:5:6:7:8::", "::1:2:3:4:5:6:7:8", "1:2:3:4::5:6:7:8", "12345::", "::g", "1:2",
        "1.2.3.4::", "1.2.3.4::1", "::1.2.3.4:1", "1:2:3:4:5:6:7:1.2.3.4", "::256.1.1.1", "::1.2.3",
        "::01.2.3.4", "::\uff11",
    };
    for (const std::string& host : refused) EXPECT_FALSE(install::is_valid_host(host)) << host;
}

}  // namespace
