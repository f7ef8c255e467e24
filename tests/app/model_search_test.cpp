// The search behind the model list: which names a search text keeps, whatever the letter case.
#include <gtest/gtest.h>

#include "text/lower_case.h"
#include "ui/model_filter.h"

namespace {

TEST(LowerCase, SmallLettersForTheScriptsOfModelNames)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"MX-3500 PCL6", "mx-3500 pcl6"},
        {"ÀÉÎÕÜ ×ß", "àéîõü ×ß"},
        {"ĀĞĲŁŃŒŽŸ ĸŉ", "āğĳłńœžÿ ĸŉ"},
        {"ΑΆΣΩΪ Ώ", "αάσωϊ ώ"},
        {"ЁЖЯ Ђ", "ёжя ђ"},
        {"ＡＺ", "ａｚ"},
        {"漢字 already small é", "漢字 already small é"},
        {"A\xff" "B", "a\xff" "b"},
    };
    for (const Case& c : cases) EXPECT_EQ(text::to_lower(c.in), c.out) << c.in;
}

TEST(ModelFilter, KeepsTheOrderAndMatchesAcrossLetterCaseAndUnicodeSpace)
{
    const std::vector<std::string> models = {"CAFÉ Printer 9", "Ωmega Laser", "Жук 100", "café printer 2"};
    struct Case {
        const char* search;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"café", {"CAFÉ Printer 9", "café printer 2"}},
        {"\u3000CAFÉ PRINTER\u00a0", {"CAFÉ Printer 9", "café printer 2"}},
        {"ωMEGA", {"Ωmega Laser"}},
        {"жУК", {"Жук 100"}},
        {"", models},
        {"cafe", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::filter_models(models, c.search), c.kept) << c.search;
    EXPECT_TRUE(ui::filter_models({}, "").empty());
}

}  // namespace
