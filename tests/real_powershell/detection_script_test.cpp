// The Intune / Configuration Manager detection script of docs/deploy.md, exactly as the page shows
// it, judged by the real PowerShell against the simulated print system: it must print a line only
// for the printer the page installs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/powershell.h"
#include "printsim/printsim_fixture.h"

namespace {

std::string detection_script()
{
    std::ifstream in(QEL_DEPLOY_DOC, std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    const std::string text = page.str();
    const std::string opening = "```powershell\n";
    const std::size_t start = text.find(opening);
    if (start == std::string::npos) return {};
    const std::size_t end = text.find("```", start + opening.size());
    return text.substr(start + opening.size(), end - start - opening.size());
}

TEST(DeployDetectionScript, PrintsALineOnlyForThePrinterAsDeployed)
{
    const std::string script = detection_script();
    ASSERT_NE(script.find("Get-Printer"), std::string::npos) << "no PowerShell block in " << QEL_DEPLOY_DOC;
    struct Case {
        std::string label;
        std::string printer, driver, host;
        bool detected;
    };
    const std::vector<Case> cases{
        {"as deployed", "Front Desk", "QEL MX-3050 PCL6", "10.0.0.5", true},
        {"no such printer", "Front Desk 2", "QEL MX-3050 PCL6", "10.0.0.5", false},
        {"a name the page's name matches as a pattern only", "Front Des[k]", "QEL MX-3050 PCL6", "10.0.0.5", false},
        {"another host", "Front Desk", "QEL MX-3050 PCL6", "10.0.0.6", false},
        {"another driver", "Front Desk", "QEL MX-3050 PCL5", "10.0.0.5", false},
    };
    for (const Case& c : cases) {
        const testing_support::SimulatedPrintSystem sim;
        sim.state().add_port({.name = c.host, .host = c.host, .queue = "lp1"});
        sim.state().add_driver({.name = c.driver, .registered = true});
        sim.state().add_printer({.name = c.printer, .driver = c.driver, .port = c.host});
        const commands::CommandResult result = commands::run_powershell(script, {.check = false});
        EXPECT_EQ(result.returncode, 0) << c.label << ": " << result.stderr_text;
        EXPECT_EQ(result.stdout_text.find("Printer 'Front Desk' is installed.") != std::string::npos, c.detected)
            << c.label << ": " << result.stdout_text;
        EXPECT_EQ(result.stdout_text.empty(), !c.detected) << c.label;
        EXPECT_EQ(result.stderr_text, "") << c.label;
    }
}

}  // namespace
