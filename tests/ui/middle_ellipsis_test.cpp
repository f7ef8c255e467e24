#include "ui/middle_ellipsis.h"

#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace {

// Fits when the text has at most `limit` code points: a stand-in for the width of the lines.
auto at_most(std::size_t limit)
{
    return [limit](std::string_view text) { return text::code_point_count(text) <= limit; };
}

TEST(MiddleEllipsis, ShortensTheLongestWordInItsMiddleJustEnough)
{
    struct Case {
        const char* what;
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"fits as it is", "Completed. Log: C:\\L\\a.log", 40, "Completed. Log: C:\\L\\a.log"},
        {"the path loses its middle", "Completed. Log: C:\\ProgramData\\QEL\\Logs\\install.log", 40,
         "Completed. Log: C:\\ProgramD...nstall.log"},
        {"one character too long", "Log: abcdefghij", 14, "Log: abc...hij"},
        {"code points, not bytes", "Log: \u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4", 13,
         "Log: \u00e4\u00e4\u00e4...\u00e4\u00e4"},
        {"nothing fits: one code point each side", "Log: abcdefghij", 3, "Log: a...j"},
        {"a word too short to shorten", "a b c", 2, "a b c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::shorten_in_middle(c.text, at_most(c.limit)), c.expected) << c.what;
    }
}

}  // namespace
