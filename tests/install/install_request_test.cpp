#include <gtest/gtest.h>

#include <variant>

#include "fixtures/scratch_folder.h"
#include "install/install_request.h"
#include "text/path_text.h"

namespace {

namespace fs = std::filesystem;

TEST(InstallRequest, TrimsUpperCasesAndFindsTheInf)
{
    const testing_support::ScratchFolder folder;
    const fs::path inf = folder.path() / "mx.inf";
    testing_support::write_file(inf, "x");
    const install::ModelInfs models{{"Zorvane Mono 5", inf}};
    install::InstallFields fields{" Front Desk ", "\t10.0.0.5 ", " lp2 ", " raw", "Zorvane Mono 5", true, true};

    const auto raw = install::make_install_job(fields, models);
    ASSERT_TRUE(std::holds_alternative<install::InstallJob>(raw));
    const install::InstallJob& job = std::get<install::InstallJob>(raw);
    EXPECT_EQ(job.printer_name, "Front Desk");
    EXPECT_EQ(job.host, "10.0.0.5");
    EXPECT_EQ(job.port_name, "10.0.0.5");
    EXPECT_EQ(job.protocol, "RAW");
    EXPECT_EQ(job.queue_name, "");  // only LPR keeps its queue
    EXPECT_EQ(job.inf_path, text::path_utf8(inf));
    EXPECT_TRUE(job.open_properties && job.set_as_default);

    fields.protocol = "lpr";
    const auto lpr = install::make_install_job(fields, models);
    ASSERT_TRUE(std::holds_alternative<install::InstallJob>(lpr));
    EXPECT_EQ(std::get<install::InstallJob>(lpr).queue_name, "lp2");
}

TEST(InstallRequest, RefusesModelBeforeTextsAndAnyOtherProtocolAfterThem)
{
    const testing_support::ScratchFolder folder;
    const fs::path inf = folder.path() / "mx.inf";
    testing_support::write_file(inf, "x");
    const install::ModelInfs models{{"Present", inf}, {"Gone", folder.path() / "gone.inf"}};
    struct Case {
        install::InstallFields fields;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"", "", "", "IPP", "Absent"}, "The selected model does not have a valid INF path."},
        {{"", "", "", "IPP", "Gone"}, "The selected model does not have a valid INF path."},
        {{"", "h", "q", "IPP", "Present"}, "Please enter the printer name."},
        {{"A", "h", "q", "IPP", "Present"}, "The protocol must be LPR or RAW."},
    };
    for (const Case& c : cases) {
        const auto request = install::make_install_job(c.fields, models);
        const auto* refusal = std::get_if<install::InputRefusal>(&request);
        ASSERT_NE(refusal, nullptr) << c.message;
        EXPECT_EQ(refusal->message, c.message);
    }
}

}  // namespace
