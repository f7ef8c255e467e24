#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "commands/clixml_error_text.h"
#include "commands/process_runner.h"
#include "fixtures/captured_log.h"
#include "platform/platform.h"
#include "text/path_text.h"

namespace {

using commands::clixml_error_text;
using testing_support::CapturedLog;

const std::string OBJS = R"(<Objs Version="1.1.0.1" xmlns="http://schemas.microsoft.com/powershell/2004/04">)";
const std::string PROGRESS =
    R"(<Obj S="progress" RefId="0"><TN RefId="0"><T>System.Management.Automation.PSCustomObject</T>)"
    R"(<T>System.Object</T></TN><MS><I64 N="SourceId">1</I64><PR N="Record"><AV>Preparing modules for first use.)"
    R"(</AV><AI>0</AI><Nil /><PI>-1</PI><PC>-1</PC><T>Completed</T><SR>-1</SR><SD> </SD></PR></MS></Obj>)";
// A later record of the same type refers to the first one's type names.
const std::string SECOND_PROGRESS =
    R"(<Obj S="progress" RefId="1"><TNRef RefId="0" /><MS><I64 N="SourceId">1</I64><PR N="Record">)"
    R"(<AV>Preparing modules for first use.</AV><AI>0</AI><Nil /><PI>-1</PI><PC>-1</PC><T>Completed</T>)"
    R"(<SR>-1</SR><SD> </SD></PR></MS></Obj>)";

// The stream as PowerShell writes it.
std::string stream(const std::string& records) { return "#< CLIXML\r\n" + OBJS + records + "</Objs>"; }
std::string error(const std::string& text) { return R"(<S S="Error">)" + text + "</S>"; }
std::string error_line(const std::string& text) { return error(text + "_x000D__x000A_"); }

const std::string PORT_ERROR =
    error_line("Add-PrinterPort : The specified port already exists.") + error_line("At line:1 char:1") +
    error_line("+ Add-PrinterPort -Name &apos;h&apos; -LprHostAddress &apos;h&apos; -LprQueueName &apos;q&apos; "
               "-LprByteCounting -ErrorAction Stop") +
    error_line("+ ~~~~~~~~~~~~~~~") +
    error_line("    + CategoryInfo          : ResourceExists: (MSFT_PrinterPortTasks:ROOT/StandardCimv2/"
               "MSFT_PrinterPortTasks) [Add-PrinterPort], CimException") +
    error_line("    + FullyQualifiedErrorId : HRESULT 0x800700b7,Add-PrinterPort") + error_line(" ");
const std::string PORT_TEXT =
    "Add-PrinterPort : The specified port already exists.\r\nAt line:1 char:1\r\n"
    "+ Add-PrinterPort -Name 'h' -LprHostAddress 'h' -LprQueueName 'q' -LprByteCounting -ErrorAction Stop\r\n"
    "+ ~~~~~~~~~~~~~~~\r\n"
    "    + CategoryInfo          : ResourceExists: (MSFT_PrinterPortTasks:ROOT/StandardCimv2/MSFT_PrinterPortTasks) "
    "[Add-PrinterPort], CimException\r\n"
    "    + FullyQualifiedErrorId : HRESULT 0x800700b7,Add-PrinterPort\r\n \r\n";

struct Case {
    std::string name;
    std::string input;
    std::string expected;
};

TEST(ClixmlErrorText, GivesTheErrorStringsWithEscapesAndEntitiesUndone)
{
    const Case cases[] = {
        {"single error", stream(error_line("boom")), "boom\r\n"},
        {"an error record of several lines", stream(PORT_ERROR), PORT_TEXT},
        {"marker line ended by LF, as the runner passes it", "#< CLIXML\n" + OBJS + error_line("x") + "</Objs>",
         "x\r\n"},
        {"control characters", stream(error("tab_x0009_bell_x0007_nul_x0000_del_x007F_c1_x0085_")),
         std::string("tab\tbell\anul") + '\0' + "del\x7F" + "c1\xC2\x85"},
        {"escaped and raw non-ASCII", stream(error("_x00E9_ _x00e9_ \xC3\xA9 _x20AC_")),
         "\xC3\xA9 \xC3\xA9 \xC3\xA9 \xE2\x82\xAC"},
        {"surrogate pair as two escapes, and as one long escape", stream(error("_xD83D__xDE00_ _x0001F600_")),
         "\xF0\x9F\x98\x80 \xF0\x9F\x98\x80"},
        {"lone surrogates", stream(error("_xD83D_x _xDE00_ _xD83D__x0041_")),
         "\xEF\xBF\xBDx \xEF\xBF\xBD \xEF\xBF\xBD" "A"},
        // The escaped underscore is not read again with what follows it.
        {"a literal _x", stream(error("C:\\_x005F_x64\\file_x005F_x0041_ a_b _ _y")),
         "C:\\_x64\\file_x0041_ a_b _ _y"},
        {"entities", stream(error("&lt;&gt;&amp;&quot;&apos; &#65;&#x42;&#xe9; &amp;lt; > &#95;x0041_")),
         "<>&\"' AB\xC3\xA9 &lt; > A"},
        {"progress only", stream(PROGRESS), ""},
        {"progress then error", stream(PROGRESS + SECOND_PROGRESS + error_line("boom")), "boom\r\n"},
        {"other streams and records are left out",
         stream(R"(<S S="warning">careful_x000D__x000A_</S>)" + error_line("a") + R"(<S S="verbose">v</S>)" +
                R"(<S>plain</S><Obj S="information" RefId="2"><MS><S N="Text">i</S><Nil /></MS></Obj>)" +
                error_line("b")),
         "a\r\nb\r\n"},
        {"empty error strings", stream(R"(<S S="Error" /><S S="Error"></S>)"), ""},
        // PowerShell 7 colours its error view; only the colour (SGR) sequences go.
        {"colours removed", stream(error("_x001B_[31;1mWrite-Error: _x001B_[31;1mone_x001B_[0m_x000A_")),
         "Write-Error: one\n"},
        {"other escape sequences kept", stream(error("_x001B_[2Ja_x001B_[mb_x001B_[1;2Hc_x001B_")),
         "\x1B[2Jab\x1B[1;2Hc\x1B"},
        {"white space between records, in tags and after the document",
         "#< CLIXML\r\n" + OBJS + "\r\n  <S  S = 'Error' >x</S >\n" + PROGRESS + "\n</Objs>\r\n", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(clixml_error_text(c.input), c.expected) << c.name;
}

TEST(ClixmlErrorText, KeepsAStreamWithoutTheMarkerOrNotExactlyInTheFormat)
{
    const std::string cases[] = {
        // No marker: plain error text, and look-alikes.
        "",
        "Add-PrinterPort : boom\r\nAt line:1 char:1\r\n",
        " #< CLIXML\r\n" + OBJS + error("x") + "</Objs>",
        "#< CLIXML " + OBJS + error("x") + "</Objs>",
        OBJS + error("x") + "</Objs>",
        // Truncated.
        "#< CLIXML\r\n",
        "#< CLIXML\r\n" + OBJS + error_line("boom"),
        "#< CLIXML\r\n" + OBJS + R"(<S S="Error">boom_x000D__x0)",
        "#< CLIXML\r\n" + OBJS + R"(<S S="Err)",
        stream(error("x")).substr(0, stream(error("x")).size() - 1),
        // Unbalanced or foreign markup.
        stream("<Obj><MS></Obj>"),
        stream(error("x") + "</S>"),
        stream(R"(<S S="Error">x</Obj>)"),
        stream(R"(<S S="Error">a<b/>c</S>)"),
        stream("<!-- note -->" + error("x")),
        stream(R"(<S S="Error"><![CDATA[x]]></S>)"),
        "#< CLIXML\r\n<?xml version=\"1.0\"?>" + OBJS + error("x") + "</Objs>",
        stream("<S S=Error>x</S>"),
        stream(R"(<S S="Error" S="Error">x</S>)"),
        stream(R"(<S S="Error"x="1">x</S>)"),
        stream("loose text" + error("x")),
        stream(error("x")) + "<Objs/>",
        stream(error("x")) + "\r\n#< CLIXML\r\n",
        R"(#< CLIXML
<Obj xmlns="http://schemas.microsoft.com/powershell/2004/04"><S S="Error">x</S></Obj>)",
        R"(#< CLIXML
<Objs Version="1.1.0.1" xmlns="urn:other"><S S="Error">x</S></Objs>)",
        // Escapes PowerShell does not write.
        stream(error("_xZZZZ_")),
        stream(error("_x41_")),
        stream(error("_x0041")),
        stream(error("name_x")),
        stream(error("_X00E9")),
        stream(error("_x00110000_")),
        stream(error("_x0000D800_")),
        // Bad entities and characters.
        stream(error("&nbsp;")),
        stream(error("&amp")),
        stream(error("a & b")),
        stream(error("&#;")),
        stream(error("&#0;")),
        stream(error("&#xD800;")),
        stream(error("&#x110000;")),
        stream(error("&#99999999999999999999;")),
        stream(error("&#x4G;")),
        stream(error("bell\x07")),
        stream(R"(<S S="E<rror">x</S>)"),
        stream(R"(<Obj RefId="&bad;"></Obj>)"),
    };
    for (const std::string& input : cases) EXPECT_EQ(clixml_error_text(input), input) << input;
}

// What the runner makes of such streams, whatever program writes them: the stand-in child here.
std::vector<std::string> child(std::initializer_list<std::string> steps)
{
    std::vector<std::string> args{
        text::path_utf8(platform::executable_dir() / (platform::is_windows() ? "child_tool.exe" : "child_tool"))};
    args.insert(args.end(), steps);
    return args;
}

bool is_error_line(const std::string& line) { return line.starts_with("DEBUG: stderr:"); }

TEST(ClixmlErrorText, RunnerReadsTheErrorStreamPlainEverywhereAndLeavesStandardOutputAlone)
{
    std::string detail = PORT_TEXT;
    std::erase(detail, '\r');
    detail.resize(detail.size() - 3);  // trimmed of the closing " \n" and the line end before it
    {
        const CapturedLog log;
        const auto refused = child({"out", "listed", "err", stream(PORT_ERROR), "exit", "5"});
        try {
            commands::run_process(refused);
            ADD_FAILURE() << "no error";
        } catch (const commands::InstallError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Command failed with exit code 5: " + commands::command_line_text(refused) + "\n" + detail);
        }
        // The command line itself carries the stream here, so look at what follows it.
        const auto lines = log.lines();
        const auto output = std::find(lines.begin(), lines.end(), "DEBUG: stdout: listed");
        ASSERT_NE(output, lines.end());
        std::vector<std::string> expected{"DEBUG: stdout: listed"};
        std::istringstream detail_lines("DEBUG: stderr: " + detail);
        for (std::string line; std::getline(detail_lines, line);) expected.push_back(line);
        EXPECT_EQ(std::vector<std::string>(output, lines.end()), expected);
    }
    {
        // Progress alone is no error text: no "stderr:" line, and the detail falls back to the output.
        const CapturedLog log;
        const auto quiet = child({"out", "listed\r\n", "err", stream(PROGRESS), "exit", "5"});
        try {
            commands::run_process(quiet);
            ADD_FAILURE() << "no error";
        } catch (const commands::InstallError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Command failed with exit code 5: " + commands::command_line_text(quiet) + "\nlisted");
        }
        EXPECT_EQ(commands::run_process(child({"err", stream(PROGRESS)})).stderr_text, "");
        const auto lines = log.lines();
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), is_error_line));
    }
    // Standard output is the program's text, whatever it looks like; a malformed stream is kept.
    const std::string broken = stream(error("_xZZZZ_"));
    const auto kept = commands::run_process(child({"out", stream(error("x")), "err", broken}), {.check = false});
    EXPECT_EQ(kept.stdout_text, "#< CLIXML\n" + OBJS + error("x") + "</Objs>");
    EXPECT_EQ(kept.stderr_text, "#< CLIXML\n" + OBJS + error("_xZZZZ_") + "</Objs>");
}

}  // namespace
