#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "deploy_console/printer_list.h"

namespace {

using deploy::InstallCommand;
using deploy::PrinterListError;

TEST(PrinterList, ReadsPrintersInOrderWithDefaultsAndComments)
{
    const auto parsed = deploy::parse_printer_list(R"(# Floor 2
[[printer]]
name = "Front Desk"
host = "10.0.0.5"
model = "Zorvane Mono 5"
default = true

[[printer]]
name = 'Back Office'   # literal strings too
host = "printer-2"
model = "Zorvane Colour 300"
protocol = "RAW"
queue = "q"
test_page = true
require_answer = true
if_exists = "keep"
)",
                                                   "floor2.toml");
    ASSERT_TRUE(std::holds_alternative<std::vector<InstallCommand>>(parsed))
        << std::get<PrinterListError>(parsed).message;
    const auto& printers = std::get<std::vector<InstallCommand>>(parsed);
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_EQ(printers[0].name, "Front Desk");
    EXPECT_EQ(printers[0].protocol, "LPR");
    EXPECT_EQ(printers[0].queue, "lp1");
    EXPECT_TRUE(printers[0].set_default);
    EXPECT_FALSE(printers[0].test_page || printers[0].require_answer);
    EXPECT_EQ(printers[1].name, "Back Office");
    EXPECT_EQ(printers[1].protocol, "RAW");
    EXPECT_EQ(printers[1].queue, "q");
    EXPECT_TRUE(printers[1].test_page && printers[1].require_answer);
    EXPECT_FALSE(printers[1].set_default);
    EXPECT_EQ(printers[0].if_exists, deploy::IfExists::fail);
    EXPECT_EQ(printers[1].if_exists, deploy::IfExists::keep);
}

TEST(PrinterList, RefusalsNameTheFileTheLineAndTheProblem)
{
    const std::string ok = "name = \"A\"\nhost = \"h\"\nmodel = \"M\"\n";
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases{
        {"", "p.toml: no [[printer]] table."},
        {"[[printer]]\n" + ok + "modle = \"M2\"\n", "p.toml:5: printer 1: unknown key 'modle'."},
        {"[[printer]]\n" + ok + "[[printer]]\nname = \"B\"\nhost = \"h\"\n", "p.toml: printer 2: 'model' is missing."},
        {"[[printer]]\nname = \"A\"\nmodel = \"M\"\n", "p.toml: printer 1: 'host' is missing."},
        {"[[printer]]\n" + ok + "default = \"yes\"\n", "p.toml:5: printer 1: 'default' must be true or false."},
        {"[[printer]]\nname = 5\nhost = \"h\"\nmodel = \"M\"\n", "p.toml:2: printer 1: 'name' must be a string."},
        {"[[printer]]\n" + ok + "if_exists = \"replace\"\n",
         "p.toml:5: printer 1: 'if_exists' must be \"fail\" or \"keep\"."},
        {"title = \"x\"\n", "p.toml:1: unknown key 'title'; each printer is a [[printer]] table."},
        {"printer = \"x\"\n", "p.toml:1: 'printer' must be [[printer]] tables."},
        // A key given twice is TOML's own error, with its line.
        {"[[printer]]\n" + ok + "name = \"B\"\n", "p.toml:5: "},
        {"[[printer]\n", "p.toml:1: "},
        {std::string(deploy::MAX_PRINTER_LIST_BYTES + 1, '#'), "p.toml: larger than 1 MiB; not a printer list."},
    };
    for (const Case& c : cases) {
        const auto parsed = deploy::parse_printer_list(c.text, "p.toml");
        const auto* error = std::get_if<PrinterListError>(&parsed);
        ASSERT_NE(error, nullptr) << c.message;
        EXPECT_TRUE(error->message.starts_with(c.message)) << error->message;
    }
}

}  // namespace
