#include "drivers/driver_package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/install_error.h"
#include "drivers/safe_extract.h"
#include "fixtures/captured_log.h"
#include "fixtures/host_links.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/zip_fixture.h"
#include "platform/platform.h"
#include "runtime/folder_removal.h"
#include "text/path_text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CapturedLog;
using testing_support::ScratchFolder;
using text::path_utf8;

using Members = std::vector<testing_support::ZipFixtureMember>;

std::string inf_declaring(const std::vector<std::string>& models)
{
    std::string inf =
        "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
        "ClassGuid={4D36E979-E325-11CE-BFC1-08002BE10318}\r\n\r\n[QEL.NTamd64]\r\n";
    for (const std::string& model : models) inf += "\"" + model + "\" = QELMX.GPD, QELMX_HWID\r\n";
    return inf + "%QEL_UNIVERSAL% = QELMXUNV.GPD\r\n\r\n[Strings]\r\nQEL_UNIVERSAL = \"QEL Universal\"\r\n";
}

// The shape of the package carried with the program: templates at the top, d64bit and arm64
// with one INF each beside the files it names, no arm folder.
Members sample_package()
{
    return {
        {"mx_pp1.txt", "Windows Registry Editor Version 5.00\r\n"},
        {"mx_pp2.txt", "Windows Registry Editor Version 5.00\r\n"},
        {"d64bit/qelmx64.inf", inf_declaring({"QEL MX-3050 PCL6", "QEL MX-2650 PCL6", "QEL MX-4070 PS"})},
        {"d64bit/qelmx.gpd", "*GPDSpecVersion: \"1.0\"\r\n"},
        {"d64bit/qelmx64.cat", "placeholder"},
        {"arm64/qelmxa64.inf", inf_declaring({"QEL MX-2650 PCL6", "QEL MX-5070 PCL6"})},
        {"arm64/qelmx.gpd", "*GPDSpecVersion: \"1.0\"\r\n"},
    };
}

std::vector<std::string> lines_of_level(const CapturedLog& log, const std::string& level)
{
    std::vector<std::string> out;
    for (const std::string& line : log.lines())
        if (line.starts_with(level + ": ")) out.push_back(line.substr(level.size() + 2));
    return out;
}

class PrepareDrivers : public testing::Test {
protected:
    fs::path package(const Members& members)
    {
        testing_support::write_zip(zip_, members);
        return zip_;
    }
    const fs::path& temp() const { return temp_.path(); }

    CapturedLog log_;
    ScratchFolder resources_;
    ScratchFolder temp_;
    fs::path zip_ = resources_.path() / "mx_driver.zip";
};

TEST_F(PrepareDrivers, OnX64ReadsTheOneInfOfD64bit)
{
    const fs::path zip = package(sample_package());

    const drivers::PreparationResult result = drivers::prepare_drivers(temp(), zip, "x64");

    const fs::path driver_dir = temp() / "d64bit";
    const fs::path inf = driver_dir / "qelmx64.inf";
    EXPECT_EQ(result.driver_dir, driver_dir);
    EXPECT_EQ(result.models, (std::vector<std::string>{"QEL MX-2650 PCL6", "QEL MX-3050 PCL6", "QEL MX-4070 PS"}));
    ASSERT_EQ(result.model_to_inf.size(), 3u);
    for (const auto& [model, path] : result.model_to_inf) EXPECT_EQ(path, inf) << model;

    // The copy and the whole unpacked tree stay in the temporary folder.
    EXPECT_EQ(testing_support::read_file(temp() / "mx_driver.zip"), testing_support::read_file(zip));
    EXPECT_TRUE(fs::is_regular_file(temp() / "mx_pp1.txt"));
    EXPECT_TRUE(fs::is_regular_file(temp() / "arm64" / "qelmxa64.inf"));

    EXPECT_EQ(lines_of_level(log_, "INFO"),
              (std::vector<std::string>{
                  "Copying driver zip to temp dir: " + path_utf8(temp() / "mx_driver.zip"),
                  "Extracting driver zip",
                  "Detected architecture: x64",
                  "Found 3 models in driver directory " + path_utf8(driver_dir),
              }));
}

TEST_F(PrepareDrivers, OnArm64UsesTheArm64Folder)
{
    const drivers::PreparationResult result = drivers::prepare_drivers(temp(), package(sample_package()), "ARM64");

    EXPECT_EQ(result.driver_dir, temp() / "arm64");
    EXPECT_EQ(result.models, (std::vector<std::string>{"QEL MX-2650 PCL6", "QEL MX-5070 PCL6"}));
    EXPECT_EQ(result.model_to_inf.at("QEL MX-5070 PCL6"), temp() / "arm64" / "qelmxa64.inf");
}

TEST_F(PrepareDrivers, RefusesArchitecturesWithoutAFolderAfterUnpacking)
{
    const struct {
        std::string architecture;
        std::string message;
    } cases[] = {
        {"x86", "Unsupported architecture: x86"},
        {"Unknown", "Unsupported architecture: Unknown"},
        {"ARM", "Could not find driver folder for architecture 'ARM' under extracted folder."},
    };
    const fs::path zip = package(sample_package());
    for (const auto& c : cases) {
        ScratchFolder run_temp;
        try {
            drivers::prepare_drivers(run_temp.path(), zip, c.architecture);
            ADD_FAILURE() << c.architecture << ": no error";
        } catch (const commands::InstallError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // The machine paid for the copy and the unpacking before the refusal.
        EXPECT_TRUE(fs::is_regular_file(run_temp.path() / "mx_driver.zip")) << c.architecture;
        EXPECT_TRUE(fs::is_regular_file(run_temp.path() / "d64bit" / "qelmx64.inf")) << c.architecture;
    }
}

TEST_F(PrepareDrivers, FindsAnArchitectureFolderNamedInCapitalsAtAnyDepth)
{
    const drivers::PreparationResult result = drivers::prepare_drivers(
        temp(), package({{"Drivers/V3/D64BIT/qelmx64.inf", inf_declaring({"QEL MX-2650 PCL6"})}}), "x64");

    EXPECT_EQ(result.driver_dir, temp() / "Drivers" / "V3" / "D64BIT");
    EXPECT_EQ(result.models, std::vector<std::string>{"QEL MX-2650 PCL6"});
}

TEST_F(PrepareDrivers, ReadsOnlyInfFilesDirectlyInsideTheFolder)
{
    const fs::path zip = package({
        {"d64bit/upper.INF", inf_declaring({"Read Model"})},
        {"d64bit/.inf", inf_declaring({"Dot Only Model"})},
        {"d64bit/..inf", inf_declaring({"Dots Only Model"})},
        {"d64bit/notes.txt", inf_declaring({"Text File Model"})},
        {"d64bit/x.inf/", ""},
        {"d64bit/sub/inner.inf", inf_declaring({"Subfolder Model"})},
    });

    const drivers::PreparationResult result = drivers::prepare_drivers(temp(), zip, "x64");

    EXPECT_EQ(result.models, std::vector<std::string>{"Read Model"});
    EXPECT_EQ(result.model_to_inf.at("Read Model"), temp() / "d64bit" / "upper.INF");
    EXPECT_TRUE(lines_of_level(log_, "WARNING").empty());
}

TEST_F(PrepareDrivers, AModelDeclaredTwiceBelongsToTheInfSortingLastIgnoringCase)
{
    // In plain byte order "B.inf" comes before "a.inf"; ignoring case it comes after.
    const fs::path zip = package({
        {"d64bit/a.inf", inf_declaring({"Shared Model", "Only In A"})},
        {"d64bit/B.inf", inf_declaring({"Shared Model", "Only In B"})},
    });

    const drivers::PreparationResult result = drivers::prepare_drivers(temp(), zip, "x64");

    EXPECT_EQ(result.models, (std::vector<std::string>{"Only In A", "Only In B", "Shared Model"}));
    EXPECT_EQ(result.model_to_inf.at("Shared Model"), temp() / "d64bit" / "B.inf");
    EXPECT_EQ(result.model_to_inf.at("Only In A"), temp() / "d64bit" / "a.inf");
}

// A model's IDs come from every INF file that declares it, each once, in the order of the files.
TEST_F(PrepareDrivers, MergesTheIdsOfAModelOverItsInfFiles)
{
    const auto inf = [](const std::string& lines) { return "[QEL.NTamd64]\r\n" + lines; };
    const drivers::PreparationResult result = drivers::prepare_drivers(
        temp(),
        package({{"d64bit/b.inf", inf("\"QEL MX-3050 PCL6\" = S, USBPRINT\\QELMX-3050677C, 1284_CID_QEL_MX_PCL6\r\n")},
                 {"d64bit/a.inf", inf("\"QEL MX-3050 PCL6\" = S, usbprint\\qelmx-3050677c, WSDPRINT\\QELMX-3050677C\r\n"
                                      "\"QEL MX-2650 PCL6\" = S\r\n")}}),
        "x64");
    EXPECT_EQ(result.model_hardware_ids,
              (std::map<std::string, std::vector<std::string>>{
                  {"QEL MX-2650 PCL6", {}},
                  {"QEL MX-3050 PCL6", {"usbprint\\qelmx-3050677c", "WSDPRINT\\QELMX-3050677C", "1284_CID_QEL_MX_PCL6"}}}));
}

TEST_F(PrepareDrivers, RefusesAFolderWithoutModels)
{
    const Members cases[] = {
        {{"d64bit/qelmx.gpd", "*GPDSpecVersion: \"1.0\"\r\n"}},
        {{"d64bit/qelmx64.inf", inf_declaring({})}, {"d64bit/other.inf", ""}},
    };
    for (const Members& members : cases) {
        ScratchFolder run_temp;
        try {
            drivers::prepare_drivers(run_temp.path(), package(members), "x64");
            ADD_FAILURE() << "no error for " << members.front().name;
        } catch (const commands::InstallError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "No printer models were discovered in: " + path_utf8(run_temp.path() / "d64bit"));
        }
    }
}

// A file the process cannot read: mode 000 where that stops us, else (as root on Linux) a link to
// a file whose reading fails. Nothing for it on Windows.
bool make_unreadable(const fs::path& path)
{
    testing_support::write_file(path, "\"Unreadable Model\" = X\r\n");
    std::error_code error;
    fs::permissions(path, fs::perms::none, error);
    if (!error && !std::ifstream(path).is_open()) return true;
    // On Windows the mode only sets the read-only attribute, which would also block the removal.
    fs::permissions(path, fs::perms::owner_all, error);
    fs::remove(path, error);
    if (fs::exists("/proc/self/mem")) {
        fs::create_symlink("/proc/self/mem", path, error);
        return !error;
    }
    return false;
}

TEST_F(PrepareDrivers, GoesOnPastAnUnreadableInf)
{
    fs::create_directories(temp() / "d64bit");
    const fs::path bad = temp() / "d64bit" / "a_bad.inf";
    if (!make_unreadable(bad)) GTEST_SKIP() << "no way to make an unreadable file here";

    const drivers::PreparationResult result =
        drivers::prepare_drivers(temp(), package({{"d64bit/good.inf", inf_declaring({"Good Model"})}}), "x64");

    EXPECT_EQ(result.models, std::vector<std::string>{"Good Model"});
    const std::vector<std::string> warnings = lines_of_level(log_, "WARNING");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("Failed to parse INF " + path_utf8(bad) + ": ")) << warnings[0];
}

TEST_F(PrepareDrivers, MissingPackageWritesNothing)
{
    const fs::path missing = resources_.path() / "mx_driver.zip";

    try {
        drivers::prepare_drivers(temp(), missing, "x64");
        FAIL() << "no error";
    } catch (const drivers::FileNotFoundError& error) {
        EXPECT_EQ(std::string(error.what()), "Driver zip not found at: " + path_utf8(missing));
    }
    EXPECT_TRUE(fs::is_empty(temp()));
    EXPECT_TRUE(lines_of_level(log_, "INFO").empty());
}

// A vendor's member paths run to about 240 characters; below the run's temporary folder they pass
// 260, where Windows takes the usual form of a path only when the machine's policy allows more.
// Wine takes it at any length, and only the C runtime's own folder listing stops at 260 there, so
// under Wine this shows the listings; docs/windows-checks.md has the rest checked on Windows.
TEST_F(PrepareDrivers, APackageDeeperThanThePathLimitIsPreparedAndRemovedWhole)
{
    const std::vector<std::string> folders = {
        "QEL Universal Printer Driver Package for Windows 10 and 11",
        "Multifunction Printers MX-2650 MX-3050 MX-4070 MX-5070 Series",
        "PCL6 Printer Class Driver Version 4.2.1 Release 2026-04-09",
        "d64bit",
    };
    const std::string inf_name = "qel_mx_series_universal_printer_class_driver_pcl6_x64_en.inf";
    const std::string gpd_name = "qel_mx_series_universal_printer_class_driver_pcl6.gpd";
    std::string member_folder;
    for (const std::string& folder : folders) member_folder += folder + "/";
    ASSERT_GE(member_folder.size() + inf_name.size(), 240u);
    const fs::path zip = package({
        {member_folder + inf_name, inf_declaring({"QEL MX-3050 PCL6", "QEL MX-5070 PCL6"})},
        {member_folder + gpd_name, "*GPDSpecVersion: \"1.0\"\r\n"},
    });
    // As long as the run's own folder under a user's temporary folder, whose name it mimics.
    const fs::path run_temp = temp() / ("qel_printer_installer_" + std::string(32, '7'));
    fs::create_directory(run_temp);
    fs::path driver_dir = run_temp;
    for (const std::string& folder : folders) driver_dir /= folder;
    const fs::path inf = driver_dir / inf_name;
    ASSERT_GT(driver_dir.native().size(), 260u);

    const drivers::PreparationResult result = drivers::prepare_drivers(run_temp, zip, "x64");

    EXPECT_EQ(result.driver_dir, driver_dir);
    EXPECT_EQ(result.models, (std::vector<std::string>{"QEL MX-3050 PCL6", "QEL MX-5070 PCL6"}));
    // The Windows tools and the log get the path in its usual form.
    for (const auto& [model, path] : result.model_to_inf) EXPECT_EQ(path_utf8(path), path_utf8(inf)) << model;
    EXPECT_TRUE(drivers::names_a_file(inf));
    EXPECT_TRUE(lines_of_level(log_, "WARNING").empty());
    EXPECT_EQ(lines_of_level(log_, "INFO").back(), "Found 2 models in driver directory " + path_utf8(driver_dir));

    // Unpacked again over itself, the package meets its own files, found by the walk over what the
    // folder holds before anything is written.
    try {
        drivers::extract_zip(run_temp / "mx_driver.zip", run_temp);
        ADD_FAILURE() << "a second unpacking replaced the first";
    } catch (const commands::InstallError& error) {
        EXPECT_EQ(std::string(error.what()), "Refused ZIP member \"" + member_folder + gpd_name + "\": \"" +
                                                 path_utf8(driver_dir / gpd_name) + "\" exists already");
    }

    EXPECT_TRUE(runtime::remove_folder_tree(run_temp));
    EXPECT_EQ(platform::entry_kind(run_temp), platform::EntryKind::missing);
}

TEST(FindDriverDirectory, WalksFromTheRootItselfAndIgnoresCase)
{
    ScratchFolder scratch;
    const fs::path root = scratch.path() / "ARM64";
    fs::create_directories(root / "arm64");
    fs::create_directories(scratch.path() / "a" / "b" / "D64Bit" / "d64bit");

    EXPECT_EQ(drivers::find_driver_directory(root, "arm64"), root);
    EXPECT_EQ(drivers::find_driver_directory(scratch.path(), "d64bit"), scratch.path() / "a" / "b" / "D64Bit");
    EXPECT_EQ(drivers::find_driver_directory(scratch.path(), "arm"), std::nullopt);
}

TEST(FindDriverDirectory, TakesEachSubfolderWithItsWholeSubtreeBeforeTheNext)
{
    ScratchFolder scratch;
    fs::create_directories(scratch.path() / "p");
    fs::create_directories(scratch.path() / "q");
    // Whichever the file system lists first, a deep match under it beats a shallow one under the other.
    std::vector<fs::path> listed;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.path())) listed.push_back(entry.path());
    ASSERT_EQ(listed.size(), 2u);
    fs::create_directories(listed[0] / "deep" / "arm64");
    fs::create_directories(listed[1] / "arm64");

    EXPECT_EQ(drivers::find_driver_directory(scratch.path(), "ARM64"), listed[0] / "deep" / "arm64");
}

TEST(FindDriverDirectory, DoesNotFollowLinksToFolders)
{
    ScratchFolder scratch;
    ScratchFolder elsewhere;
    fs::create_directories(elsewhere.path() / "d64bit");
    std::error_code error;
    fs::create_directory_symlink(elsewhere.path(), scratch.path() / "link", error);
    if (error) GTEST_SKIP() << "cannot create a folder link here: " << error.message();

    EXPECT_EQ(drivers::find_driver_directory(scratch.path(), "d64bit"), std::nullopt);
}

// Under Wine: Unix links made on the host, which Wine shows as reparse points, as Windows shows a
// junction; the C++ library follows both there.
TEST(FindDriverDirectory, DoesNotEnterReparsePoints)
{
    const std::optional<fs::path> links = testing_support::host_links();
    if (!links) GTEST_SKIP() << "no host links (made for the Windows run)";
    ASSERT_TRUE(platform::is_link_or_junction(*links / "tree" / "d64bit"));
    EXPECT_EQ(drivers::find_driver_directory(*links / "tree", "d64bit"), std::nullopt);
}

}  // namespace

// The package built from resources/ (its path comes from the build through the environment).
TEST(SamplePackage, OffersTheSameModelsOnBothArchitectures)
{
    const std::optional<std::string> zip = platform::get_env("QEL_SAMPLE_DRIVER_ZIP");
    if (!zip || zip->empty()) GTEST_SKIP() << "QEL_SAMPLE_DRIVER_ZIP is not set";
    const std::vector<std::string> expected = {
        "QEL MX-2650 PCL6", "QEL MX-3050 PCL6",         "QEL MX-3550 PCL6",       "QEL MX-4070 PCL6",
        "QEL MX-5070 PCL6", "QEL MX-C3070 Colour PCL6", "QEL MX-C3070 Colour PS",
    };
    // The IDs Windows derives from the sample printers' device IDs (resources/README.md).
    const auto ids_of = [](const std::string& derived, bool pcl) {
        std::vector<std::string> ids = {"USBPRINT\\" + derived, "WSDPRINT\\" + derived};
        if (pcl) ids.emplace_back("1284_CID_QEL_MX_PCL6");
        return ids;
    };
    const std::map<std::string, std::vector<std::string>> expected_ids = {
        {"QEL MX-2650 PCL6", ids_of("QELMX-26509A9D", true)},
        {"QEL MX-3050 PCL6", ids_of("QELMX-3050677C", true)},
        {"QEL MX-3550 PCL6", ids_of("QELMX-3550666C", true)},
        {"QEL MX-4070 PCL6", ids_of("QELMX-4070737C", true)},
        {"QEL MX-5070 PCL6", ids_of("QELMX-50708F7D", true)},
        {"QEL MX-C3070 Colour PCL6", ids_of("QELMX-C30704B35", true)},
        {"QEL MX-C3070 Colour PS", ids_of("QELMX-C30704B35", false)},
    };
    for (const auto& [architecture, inf] : {std::pair{"x64", "d64bit/qelmx64.inf"}, {"ARM64", "arm64/qelmxa64.inf"}}) {
        ScratchFolder temp;
        const drivers::PreparationResult result =
            drivers::prepare_drivers(temp.path(), text::utf8_path(*zip), architecture);
        EXPECT_EQ(result.models, expected) << architecture;
        EXPECT_EQ(result.model_hardware_ids, expected_ids) << architecture;
        for (const auto& [model, path] : result.model_to_inf)
            EXPECT_EQ(path, temp.path() / text::utf8_path(inf)) << model;
        for (const char* name : {"mx_pp1.txt", "mx_pp2.txt"})
            EXPECT_NE(testing_support::read_file(temp.path() / name).find("New_Printer"), std::string::npos) << name;
    }
}
