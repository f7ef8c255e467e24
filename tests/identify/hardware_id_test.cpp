#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "identify/hardware_id.h"

namespace {

using identify::IdFit;

TEST(DerivedIdName, JoinsCutsAndReplacesBlanksAsTheEnumeratorsDo)
{
    struct Case {
        std::string_view manufacturer;
        std::string_view model;
        std::string_view name;
    };
    const Case cases[] = {
        // Windows' own example: LPTENUM\Hewlett-PackardHP_Co3115.
        {"Hewlett-Packard", "HP Color LaserJet 550", "Hewlett-PackardHP_Co"},
        {"DYMO", "LabelWriter 550", "DYMOLabelWriter_550"},
        {"QEL", "MX-C3070", "QELMX-C3070"},
        {"  QEL ", " MX-3050  ", "QELMX-3050"},
        // Twenty characters, not twenty bytes.
        {"\xC3\x84rger", "Drucker Modell 12345678", "\xC3\x84rgerDrucker_Modell_"},
    };
    for (const Case& c : cases) EXPECT_EQ(identify::derived_id_name(c.manufacturer, c.model), c.name) << c.model;
}

TEST(IdFit, HardwareIdsBeforeCompatibleIds)
{
    struct Case {
        std::vector<std::string> ids;
        IdFit fit;
    };
    // What a QEL MX-3050 reports: MFG:QEL;MDL:MX-3050;CID:QEL_MX_PCL6;
    const Case cases[] = {
        {{"USBPRINT\\QELMX-3050677C"}, IdFit::hardware_id},
        {{"LPTENUM\\qelmx-3050677c"}, IdFit::hardware_id},
        {{"QELMX-3050ABCD"}, IdFit::hardware_id},     // the part alone; the checksum is not checked
        {{"USBPRINT\\QELMX-3050"}, IdFit::none},      // no checksum
        {{"USBPRINT\\QELMX-3050677G"}, IdFit::none},  // not hexadecimal
        {{"USBPRINT\\QELMX-30500F566"}, IdFit::none},
        {{"USBPRINT\\QELMX-305677C"}, IdFit::none},
        {{"USBPRINT\\1284_CID_QEL_MX_PCL6"}, IdFit::compatible_id},
        {{"1284_cid_qel mx pcl6"}, IdFit::compatible_id},
        {{"1284_CID_QEL_MX_PS"}, IdFit::none},
        {{"1284_CID_QEL_MX_PCL6", "USBPRINT\\QELMX-3050677C"}, IdFit::hardware_id},
        {{}, IdFit::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(identify::id_fit("QEL", "MX-3050", "QEL_MX_PCL6", c.ids), c.fit) << ::testing::PrintToString(c.ids);
    }
}

TEST(IdFit, WindowsExampleAndMissingParts)
{
    const std::string manufacturer = "Hewlett-Packard";
    const std::string model = "HP Color LaserJet 550";
    for (const char* id : {"LPTENUM\\Hewlett-PackardHP_Co3115", "USBPRINT\\HEWLETT-PACKARDHP CO3115"})
        EXPECT_EQ(identify::id_fit(manufacturer, model, "", {id}), IdFit::hardware_id) << id;
    // A model of the same maker and the same first characters gets the same ID but its checksum.
    EXPECT_EQ(identify::id_fit(manufacturer, "HP Color LaserJet 4700", "", {"LPTENUM\\Hewlett-PackardHP_Co3115"}),
              IdFit::hardware_id);

    const std::vector<std::string> ids = {"USBPRINT\\QELMX-3050677C", "USBPRINT\\MX-3050677C", "USBPRINT\\QEL677C"};
    EXPECT_EQ(identify::id_fit("", "MX-3050", "", ids), IdFit::none);
    EXPECT_EQ(identify::id_fit("QEL", " ", "", ids), IdFit::none);
    EXPECT_EQ(identify::id_fit("", "", "", {"1284_CID_"}), IdFit::none);
}

}  // namespace
