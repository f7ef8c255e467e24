#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/driver_package.h"
#include "drivers/inf_models.h"
#include "fixtures/scratch_folder.h"
#include "identify/model_match.h"
#include "identify/model_words.h"
#include "platform/platform.h"
#include "text/path_text.h"

namespace {

using identify::MatchRule;
using identify::ReportedIdentity;
using Strings = std::vector<std::string>;

// Model lines as office printers' packages write them: one cut hardware ID shared by several
// models, PCL and PostScript lines of one printer, a "series" name, a family's class driver
// found by its compatible ID only, and model numbers that differ by a digit.
constexpr std::string_view PACKAGE_INF = R"inf(
[Manufacturer]
%HP%=HP,NTamd64

[HP.NTamd64]
"HP LaserJet 4250 PCL6"            = HP4250_PCL6, USBPRINT\Hewlett-PackardHP_LaF807, LPTENUM\Hewlett-PackardHP_LaF807
"HP LaserJet 4250 PS"              = HP4250_PS,   USBPRINT\Hewlett-PackardHP_LaF807, LPTENUM\Hewlett-PackardHP_LaF807
"HP LaserJet 4350 PCL6"            = HP4350_PCL6, USBPRINT\Hewlett-PackardHP_La3856
"HP Color LaserJet CP4525 PCL6"    = HPCP4525,    USBPRINT\Hewlett-PackardHP_Co0B33
"HP LaserJet Pro M404dn"           = HPM404,      USBPRINT\HPHP_LaserJet_Pro_M44621, WSDPRINT\HPHP_LaserJet_Pro_M44621
"HP LaserJet Pro M404n"            = HPM404,      USBPRINT\HPHP_LaserJet_Pro_M4A618, WSDPRINT\HPHP_LaserJet_Pro_M4A618

[Brother.NTamd64]
"Brother HL-L5100DN series"        = BRL5100, USBPRINT\BrotherHL-L5100DN_se257B
"Brother HL-L5200DW series"        = BRL5200, USBPRINT\BrotherHL-L5200DW_se47BE
"Brother Laser Type1 Class Driver" = BRTYPE1, USBPRINT\1284_CID_BROTHER_LASER_TYPE1, 1284_CID_BROTHER_LASER_TYPE1

[Kyocera.NTamd64]
"Kyocera ECOSYS M3655idn"          = KYM3655, USBPRINT\KyoceraECOSYS_M3655i8EAF
"Kyocera ECOSYS M3645idn"          = KYM3645, USBPRINT\KyoceraECOSYS_M3645i4E92

[Xerox.NTamd64]
"Xerox WorkCentre 7855 PCL6"       = XW7855_PCL6, WSDPRINT\XeroxWorkCentre_78555077
"Xerox WorkCentre 7855 PS"         = XW7855_PS,   WSDPRINT\XeroxWorkCentre_78555077
"Xerox WorkCentre 7845 PCL6"       = XW7845_PCL6, WSDPRINT\XeroxWorkCentre_7845C076

[Ricoh.NTamd64]
"RICOH MP C3004ex PCL 6"           = RC3004EX_PCL, USBPRINT\RICOHMP_C3004exB734
"RICOH MP C3004ex PS"              = RC3004EX_PS,  USBPRINT\RICOHMP_C3004exB734
"RICOH MP C3004 PCL 6"             = RC3004_PCL,   USBPRINT\RICOHMP_C3004CC29

[QEL.NTamd64]
"QEL MX-3050 PCL6"                 = QELMX_PCL6, USBPRINT\QELMX-3050677C
"QEL MX-30500 PCL6"                = QELMX_PCL6, USBPRINT\QELMX-30500F566
)inf";

struct Package {
    Strings models;
    std::map<std::string, Strings> hardware_ids;
};

const Package& package()
{
    static const Package read = [] {
        Package p;
        for (drivers::ModelLine& line : drivers::model_lines_in(PACKAGE_INF)) {
            p.models.push_back(line.name);
            p.hardware_ids.emplace(std::move(line.name), std::move(line.ids));
        }
        return p;
    }();
    return read;
}

constexpr std::string_view NO_FIT = "no model of the package fits what the printer reported";
constexpr std::string_view SAID_NOTHING = "the printer did not say what model it is";

struct Case {
    const char* answer;
    ReportedIdentity reported;
    std::optional<std::string> model;
    MatchRule rule = MatchRule::device_id;
    Strings candidates = {};
    std::string_view reason = {};
};

// Answers as printers give them (1284 strings, hrDeviceDescr, sysDescr, printer-make-and-model).
TEST(MatchModel, RealWorldAnswers)
{
    const std::string jetdirect =
        "HP ETHERNET MULTI-ENVIRONMENT,ROM none,JETDIRECT,JD153,EEPROM JSI23900011,CIDATE 06/17/2019";
    const std::string workcentre =
        "Xerox WorkCentre 7855 v1 Multifunction System; System Software 71.21.21, ESS 071.200.011.13000, "
        "IOT 93.18.0, FIN B19.14.0, ADF 20.0.13, SJFI3.0.23, SSMI1.18.1";
    const std::string ricoh = "RICOH MP C3004ex 1.04 / RICOH Network Printer C model / RICOH Network Scanner C model";
    const Case cases[] = {
        {"1284 of a LaserJet 4250: its cut ID fits three models, its name two, its command set both",
         {"Hewlett-Packard", "HP LaserJet 4250", {}, "PJL,MLC,PCLXL,PCL,POSTSCRIPT", ""},
         std::nullopt,
         MatchRule::device_id,
         {"HP LaserJet 4250 PCL6", "HP LaserJet 4250 PS"},
         "2 models fit equally well"},
        {"a print server's queue names the PostScript model",
         {"", "", {"HP LaserJet 4250 Postscript (recommended)"}, "", ""},
         "HP LaserJet 4250 PS",
         MatchRule::normalised_name},
        {"printer-make-and-model without the page language",
         {"", "", {"HP LaserJet 4350"}, "", ""},
         "HP LaserJet 4350 PCL6",
         MatchRule::normalised_name},
        {"a JetDirect sysDescr names no model", {"", "", {jetdirect}, "", ""}, std::nullopt, {}, {}, NO_FIT},
        {"M404dn and M404n share a cut ID; the reported name decides",
         {"HP", "HP LaserJet Pro M404dn", {"HP LaserJet Pro M404dn", jetdirect}, "PJL,PCL,PCLXL,PDF,PWGRaster,URF", ""},
         "HP LaserJet Pro M404dn",
         MatchRule::model_name},
        {"a name in other letter case and spacing",
         {"", "", {"hp  laserjet pro  m404N"}, "", ""},
         "HP LaserJet Pro M404n",
         MatchRule::model_name},
        {"1284 of a Brother in the package",
         {"Brother", "HL-L5100DN series", {}, "PJL,PCL,PCLXL,POSTSCRIPT", "Brother Laser Type1"},
         "Brother HL-L5100DN series",
         MatchRule::device_id},
        {"a Brother not in the package, by its family's compatible ID",
         {"Brother", "HL-L6200DW series", {}, "PJL,PCL,PCLXL,POSTSCRIPT", "Brother Laser Type1"},
         "Brother Laser Type1 Class Driver",
         MatchRule::device_id},
        {"a Brother's hrDeviceDescr and sysDescr",
         {"",
          "",
          {"Brother HL-L5200DW series", "Brother NC-8300h, Firmware Ver.1.13  (16.02.17),MID 8C5-E18,FID 2"},
          "",
          ""},
         "Brother HL-L5200DW series",
         MatchRule::model_name},
        {"hrDeviceDescr without the maker",
         {"", "", {"ECOSYS M3655idn", "KYOCERA Document Solutions Printing System"}, "", ""},
         "Kyocera ECOSYS M3655idn",
         MatchRule::normalised_name},
        {"a WorkCentre's sysDescr fits its PCL and its PostScript line",
         {"", "", {workcentre}, "", ""},
         std::nullopt,
         {},
         {"Xerox WorkCentre 7855 PCL6", "Xerox WorkCentre 7855 PS"},
         "2 models fit equally well"},
        {"a command set without PostScript chooses the PCL line",
         {"RICOH", "MP C3004ex", {}, "PJL,RPCS,PCLXL,PCL", ""},
         "RICOH MP C3004ex PCL 6",
         MatchRule::normalised_name},
        {"C3004ex is not C3004",
         {"", "", {ricoh}, "", ""},
         std::nullopt,
         {},
         {"RICOH MP C3004ex PCL 6", "RICOH MP C3004ex PS"},
         "2 models fit equally well"},
        {"MX-3050 is not MX-30500", {"", "", {"QEL MX-3050"}, "", ""}, "QEL MX-3050 PCL6", MatchRule::normalised_name},
        {"MX-30500 is not MX-3050",
         {"", "", {"QEL MX-30500"}, "", ""},
         "QEL MX-30500 PCL6",
         MatchRule::normalised_name},
        {"the device ID outranks a model text",
         {"QEL", "MX-3050", {"QEL MX-30500"}, "", ""},
         "QEL MX-3050 PCL6",
         MatchRule::device_id},
        {"a printer the package has no driver for",
         {"Canon", "iR-ADV C5535", {"Canon iR-ADV C5535 /P"}, "", ""},
         std::nullopt,
         {},
         {},
         NO_FIT},
        {"an empty answer", {}, std::nullopt, {}, {}, SAID_NOTHING},
        {"an answer of blanks and a command set",
         {" ", "\t", {"  "}, "PJL,PCL", ""},
         std::nullopt,
         {},
         {},
         SAID_NOTHING},
    };
    for (const Case& c : cases) {
        const identify::ModelMatch match = identify::match_model(c.reported, package().models, package().hardware_ids);
        EXPECT_EQ(match.model, c.model) << c.answer;
        EXPECT_EQ(match.candidates, c.candidates) << c.answer;
        if (c.model) {
            EXPECT_EQ(identify::match_rule_text(match.rule), identify::match_rule_text(c.rule)) << c.answer;
            EXPECT_EQ(match.reason, "") << c.answer;
        } else {
            EXPECT_EQ(match.reason, c.reason) << c.answer;
        }
    }
}

// A package read without IDs (or a model the ID map lacks) is still matched by name.
TEST(MatchModel, ModelsWithoutIdsAndEmptyPackages)
{
    const ReportedIdentity reported{"QEL", "MX-3050", {}, "", ""};
    EXPECT_EQ(identify::match_model(reported, package().models, {}).model, "QEL MX-3050 PCL6");
    const identify::ModelMatch none = identify::match_model(reported, {}, {});
    EXPECT_EQ(none.model, std::nullopt);
    EXPECT_EQ(none.reason, NO_FIT);
}

TEST(ModelWords, CoreWordsOccurOnlyOnWordBounds)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        bool occurs;
    };
    const Case cases[] = {
        {"QEL MX-3050 PCL6", "QEL MX-3050", true},
        {"QEL MX-3050 PCL6", "QEL MX-30500", false},
        {"QEL MX-30500 PCL6", "QEL MX-3050", false},
        {"QEL MX-C3070 Colour PS", "qel mxc3070 colour, firmware 1.2", true},
        {"QEL MX-C3070 Colour PS", "QEL MX-C3070", false},
        {"Brother HL-L5100DN series", "Brother HL-L5100DN", true},
        {"RICOH MP C3004 PCL 6", "RICOH MP C3004ex", false},
        {"HP LaserJet 4250 PCL 5e", "printer HP LaserJet 4250", true},
        {"QEL MX-3050 PCL6",
         "QEL\xC2\xA0MX-3050\xE3\x80\x80"
         "Drucker",
         true},
    };
    const std::set<std::string> vendors = {"qel", "brother", "ricoh", "hp"};
    for (const Case& c : cases) {
        const Strings core = identify::core_words(identify::words_of(c.name), vendors);
        EXPECT_EQ(identify::occurs_in(core, identify::words_of(c.text)), c.occurs) << c.name << " in " << c.text;
    }
}

// The shipped package knows the sample printers by what they report (resources/README.md).
TEST(MatchModel, SamplePrintersInTheShippedPackage)
{
    const std::optional<std::string> zip = platform::get_env("QEL_SAMPLE_DRIVER_ZIP");
    if (!zip || zip->empty()) GTEST_SKIP() << "QEL_SAMPLE_DRIVER_ZIP is not set";
    const testing_support::ScratchFolder temp;
    const drivers::PreparationResult package = drivers::prepare_drivers(temp.path(), text::utf8_path(*zip), "x64");
    for (const char* model : {"MX-2650", "MX-3050", "MX-3550", "MX-4070", "MX-5070"}) {
        const std::string name = std::string("QEL ") + model;
        const ReportedIdentity by_device_id{"QEL", model, {name}, "PJL,PCL6", "QEL_MX_PCL6"};
        const ReportedIdentity by_texts{"", "", {name, name + " network printer, firmware 2.14"}, "", ""};
        for (const ReportedIdentity& reported : {by_device_id, by_texts}) {
            EXPECT_EQ(identify::match_model(reported, package.models, package.model_hardware_ids).model, name + " PCL6")
                << model;
        }
    }
    const ReportedIdentity colour{"QEL", "MX-C3070", {"QEL MX-C3070 Colour"}, "PJL,PCL6,POSTSCRIPT", "QEL_MX_PCL6"};
    const identify::ModelMatch match = identify::match_model(colour, package.models, package.model_hardware_ids);
    EXPECT_EQ(match.model, std::nullopt);
    EXPECT_EQ(match.candidates, (Strings{"QEL MX-C3070 Colour PCL6", "QEL MX-C3070 Colour PS"}));
}

}  // namespace
