#include <gtest/gtest.h>

#include "identify/device_id.h"

namespace {

TEST(DeviceId, ReadsPublishedIdsAndTheShapesPrintersSendThemIn)
{
    const std::string xerox =
        "MFG:Xerox;CMD:PCL,POSTSCRIPT,PJL;MDL:WorkCentre Pro 32C;CLS:PRINTER;DES: Xerox WorkCentre Pro 32C";
    const auto with_length = [](std::string_view id, std::size_t length) {
        return std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} + std::string(id);
    };
    const struct {
        const char* shape;
        std::string text;
        identify::DeviceId expected;
    } cases[] = {
        {"printer MIB example, no final ';'", xerox,
         {"Xerox", "WorkCentre Pro 32C", "PCL,POSTSCRIPT,PJL", "Xerox WorkCentre Pro 32C"}},
        {"long keys, and a key that only ends like one",
         "MANUFACTURER:ACME Manufacturing;COMMAND SET:PCL,MPL;MODEL:LaserBeam ?;COMMENT:Anything you like;"
         "ACTIVE COMMAND SET:PCL;",
         {"ACME Manufacturing", "LaserBeam ?", "PCL,MPL", ""}},
        {"keys out of order, one per line",
         "MFG:TransAct.;\r\nCMD:M880CL,IPCL;\r\nCLS:PRINTER;\r\nMDL:M880 PcOS;\r\nDES:EPIC 880TM;\r\n",
         {"TransAct.", "M880 PcOS", "M880CL,IPCL", "EPIC 880TM"}},
        {"keys in any case, blanks around keys and values",
         " mfg : Kyocera ;\tMdl:ECOSYS M2540dn  ; command set :PCLXL,PJL;Description:Kyocera ECOSYS M2540dn;",
         {"Kyocera", "ECOSYS M2540dn", "PCLXL,PJL", "Kyocera ECOSYS M2540dn"}},
        {"length bytes counting themselves", with_length(xerox, xerox.size() + 2),
         {"Xerox", "WorkCentre Pro 32C", "PCL,POSTSCRIPT,PJL", "Xerox WorkCentre Pro 32C"}},
        {"length bytes counting the text only", with_length(xerox, xerox.size()),
         {"Xerox", "WorkCentre Pro 32C", "PCL,POSTSCRIPT,PJL", "Xerox WorkCentre Pro 32C"}},
        {"two bytes that are no length stay", with_length("MDL:X;", 3), {"", "", "", ""}},
        {"padding after a NUL", "MFG:Brother;MDL:HL-L2350DW series;" + std::string(8, '\0') + "MDL:junk;",
         {"Brother", "HL-L2350DW series", "", ""}},
        {"the first of a repeated key", "MDL:First;MDL:Second;MODEL:Third;", {"", "First", "", ""}},
        {"a value holding a colon", "MFG:EPSON;MDL:ET-2750 Series;DES:EPSON ET-2750: Series;",
         {"EPSON", "ET-2750 Series", "", "EPSON ET-2750: Series"}},
        {"no pairs at all", "just a sysDescr text", {"", "", "", ""}},
        {"empty", "", {"", "", "", ""}},
        {"only separators", ";;:;:", {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const identify::DeviceId id = identify::parse_device_id(c.text);
        EXPECT_EQ(id.manufacturer, c.expected.manufacturer);
        EXPECT_EQ(id.model, c.expected.model);
        EXPECT_EQ(id.command_set, c.expected.command_set);
        EXPECT_EQ(id.description, c.expected.description);
    }
    EXPECT_EQ(identify::parse_device_id("MFG:QEL;MDL:MX-3050;cid: QEL_MX_PCL6 ;").compatible_id, "QEL_MX_PCL6");
}

}  // namespace
