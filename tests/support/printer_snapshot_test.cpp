#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "export_fixture.h"
#include "fixtures/scratch_folder.h"
#include "platform/platform.h"
#include "printsim/printsim_fixture.h"
#include "support/printer_snapshot.h"
#include "text/path_text.h"

namespace {

using testing_support::SimulatedPrintSystem;

struct Section {
    std::string header;
    std::string content;
};

// Splits a snapshot into its sections, checking the frame around them: a header, the content, an
// empty line, and one line break at the very end.
std::vector<Section> sections_of(const std::string& snapshot)
{
    std::vector<Section> out;
    EXPECT_TRUE(snapshot.ends_with("\n") && !snapshot.ends_with("\n\n")) << snapshot;
    EXPECT_EQ(snapshot.find('\r'), std::string::npos);
    const std::string body = snapshot + "\n";  // the last section's empty line, as the join dropped it
    std::size_t at = 0;
    while (at < body.size()) {
        const std::size_t header_end = body.find('\n', at);
        const std::size_t content_end = body.find("\n\n", header_end);
        if (header_end == std::string::npos || content_end == std::string::npos) {
            ADD_FAILURE() << "malformed snapshot: " << snapshot;
            break;
        }
        out.push_back({body.substr(at, header_end - at), body.substr(header_end + 1, content_end - header_end - 1)});
        at = content_end + 2;
    }
    return out;
}

std::vector<std::string> headers_of(const std::vector<Section>& sections)
{
    std::vector<std::string> out;
    for (const Section& s : sections) out.push_back(s.header);
    return out;
}

const std::vector<std::string> HEADERS{"===== Spooler Service =====", "===== Installed Printers =====",
                                       "===== Installed Printer Drivers =====", "===== Printer Ports ====="};

TEST(SnapshotContent, ChoosesOutputThenErrorTextThenNoOutput)
{
    struct Case {
        const char* stdout_text;
        const char* stderr_text;
        const char* content;
    };
    for (const Case& c : std::vector<Case>{
             {"\nName : Spooler\nStatus : Running\n\n\n", "", "Name : Spooler\nStatus : Running"},
             {"listing\n", "warning on the side\n", "listing"},
             {"", "  Get-Printer : Access denied.\nAt line:1 char:1\n",
              "Get-Printer : Access denied.\nAt line:1 char:1"},
             // Blank output still wins over the error text, and then trims to nothing.
             {"\n \n\t\n", "Get-Printer : Access denied.", "(no output)"},
             {"", " \n", "(no output)"},
             {"", "", "(no output)"},
         }) {
        EXPECT_EQ(support::snapshot_content(c.stdout_text, c.stderr_text), c.content)
            << "stdout \"" << c.stdout_text << "\", stderr \"" << c.stderr_text << "\"";
    }
}

TEST(PrinterSnapshot, ListsTheFourSectionsInOrderAndSaysNoOutputForEmptyLists)
{
    const SimulatedPrintSystem sim;
    sim.state().add_port({.name = "10.0.0.7", .kind = "LPR", .host = "10.0.0.7", .queue = "lp1",
                          .byte_counting = true, .port_number = 515});

    const std::vector<Section> sections = sections_of(support::collect_printer_snapshot());

    EXPECT_EQ(headers_of(sections), HEADERS);
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_TRUE(sections[0].content.starts_with("Name ")) << sections[0].content;
    EXPECT_NE(sections[0].content.find("\nStatus              : Running\n"), std::string::npos) << sections[0].content;
    EXPECT_EQ(sections[1].content, "(no output)");
    EXPECT_EQ(sections[2].content, "(no output)");
    EXPECT_EQ(sections[3].content, "Name               : 10.0.0.7\n"
                                   "PrinterHostAddress : 10.0.0.7\n"
                                   "PortNumber         : 515\n"
                                   "LprQueueName       : lp1\n"
                                   "PortMonitor        : TCPMON.DLL");
    // The commands run at once, so the journal holds them in any order.
    std::vector<std::string> commands = sim.state().commands();
    std::sort(commands.begin(), commands.end());
    EXPECT_EQ(commands, (std::vector<std::string>{"Get-Printer-List", "Get-PrinterDriver-List",
                                                  "Get-PrinterPort-List", "Get-Service-List"}));
}

// The four commands must all be under way before any of them ends (each waits for the others to
// start), and they end last first; the sections still come in their order, each failure in its own.
TEST(PrinterSnapshot, RunsTheCommandsAtOnceAndKeepsTheSectionsInOrder)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t started = 0;
    std::vector<std::string> ended;
    const auto run = [&](const support::SnapshotSection& section) {
        const std::string title(section.title);
        std::unique_lock lock(mutex);
        ++started;
        changed.notify_all();
        if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return started == 4; })) {
            throw std::runtime_error("ran while the others waited");
        }
        // The last section ends first: each waits until every section after it has ended.
        const auto position = static_cast<std::size_t>(
            std::find_if(support::SNAPSHOT_SECTIONS.begin(), support::SNAPSHOT_SECTIONS.end(),
                         [&](const support::SnapshotSection& s) { return s.title == section.title; }) -
            support::SNAPSHOT_SECTIONS.begin());
        changed.wait(lock, [&] { return ended.size() == 3 - position; });
        ended.push_back(title);
        changed.notify_all();
        if (title == "Installed Printers") throw std::runtime_error("PowerShell did not end within 60 s");
        commands::CommandResult result;
        if (title == "Installed Printer Drivers") {
            result.stderr_text = "Get-PrinterDriver : Access denied.\n";
        } else {
            result.stdout_text = "\nlisting of " + title + "\n";
        }
        return result;
    };

    const std::vector<Section> sections = sections_of(support::collect_printer_snapshot(run));

    EXPECT_EQ(ended, (std::vector<std::string>{"Printer Ports", "Installed Printer Drivers", "Installed Printers",
                                               "Spooler Service"}));
    EXPECT_EQ(headers_of(sections), HEADERS);
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0].content, "listing of Spooler Service");
    EXPECT_EQ(sections[1].content, "Failed to collect Installed Printers: PowerShell did not end within 60 s");
    EXPECT_EQ(sections[2].content, "Get-PrinterDriver : Access denied.");
    EXPECT_EQ(sections[3].content, "listing of Printer Ports");
}

TEST(PrinterSnapshot, ShowsNonAsciiNamesAsTheyAre)
{
    const SimulatedPrintSystem sim;
    sim.state().add_printer({.name = "Büro Süd", .driver = "Mono", .port = "10.0.0.5"});

    const std::vector<Section> sections = sections_of(support::collect_printer_snapshot());

    ASSERT_EQ(sections.size(), 4u);
    EXPECT_TRUE(sections[1].content.starts_with("Name ")) << sections[1].content;
    EXPECT_NE(sections[1].content.find(": Büro Süd\n"), std::string::npos) << sections[1].content;
}

TEST(PrinterSnapshot, TakesAnyExitCodeAndUsesTheErrorTextWhenThereIsNoOutput)
{
    const SimulatedPrintSystem sim;
    sim.state().add_fault(printsim::exit_fault("Get-Service-List", 1, "The RPC server is unavailable."));
    sim.state().add_fault(printsim::exit_fault("Get-PrinterDriver-List", 5, "  partial listing\r\n", "stdout"));
    sim.state().add_fault(printsim::exit_fault("Get-PrinterPort-List", 0, "\r\n\r\n", "stdout"));

    const std::vector<Section> sections = sections_of(support::collect_printer_snapshot());

    EXPECT_EQ(headers_of(sections), HEADERS);
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_TRUE(sections[0].content.starts_with("Get-Service : The RPC server is unavailable.\nAt line:1 char:1\n"))
        << sections[0].content;
    EXPECT_EQ(sections[1].content, "(no output)");
    EXPECT_EQ(sections[2].content, "partial listing");
    EXPECT_EQ(sections[3].content, "(no output)");
}

TEST(PrinterSnapshot, PowerShellThatCannotStartFailsEachSectionOnItsOwn)
{
    if (platform::is_windows()) GTEST_SKIP() << "Windows takes PowerShell from the system folder, not from PATH";
    const testing_support::ScratchFolder empty;
    const support_testing::EnvironmentOverride path("PATH", text::path_utf8(empty.path()));

    const std::vector<Section> sections = sections_of(support::collect_printer_snapshot());

    EXPECT_EQ(headers_of(sections), HEADERS);
    const std::vector<std::string> titles{"Spooler Service", "Installed Printers", "Installed Printer Drivers",
                                          "Printer Ports"};
    ASSERT_EQ(sections.size(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const std::string prefix = "Failed to collect " + titles[i] + ": ";
        EXPECT_TRUE(sections[i].content.starts_with(prefix)) << sections[i].content;
        EXPECT_GT(sections[i].content.size(), prefix.size()) << "the error's message is missing";
    }
}

}  // namespace
