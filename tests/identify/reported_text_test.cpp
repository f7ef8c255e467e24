#include <gtest/gtest.h>

#include "identify/reported_text.h"
#include "text/utf8.h"

namespace {

TEST(ReportedText, MakesAnyBytesFitToShow)
{
    const struct {
        const char* shape;
        std::string raw;
        std::string shown;
    } cases[] = {
        {"plain", "Xerox WorkCentre Pro 32C", "Xerox WorkCentre Pro 32C"},
        {"UTF-8 kept", "Caf\xC3\xA9 \xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA \xF0\x9F\x96\xA8", "Caf\xC3\xA9 \xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA \xF0\x9F\x96\xA8"},
        {"Latin-1 letters", "Caf\xE9 L\xE4ser", "Caf\xC3\xA9 L\xC3\xA4ser"},
        {"Windows-1252 punctuation", "\x93Quoted\x94 \x80 \x99", "\xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x82\xAC \xE2\x84\xA2"},
        {"one bad byte makes the whole text single-byte", "\xC3\xA9\xFF", "\xC3\x83\xC2\xA9\xC3\xBF"},
        {"bytes the code page leaves undefined are controls", "A\x81" "B\x8D\x8F\x90\x9D" "C", "ABC"},
        {"line breaks and tabs become a blank", "Line one\r\nLine\ttwo\x0B\x0C" "end", "Line one Line two end"},
        {"other controls are dropped", std::string("A\x00" "B\x01\x1B[31mC\x7F" "D", 12), "AB[31mCD"},
        {"C1 controls in UTF-8", "A\xC2\x85" "B\xC2\x9B" "C", "A BC"},
        {"Unicode blanks collapse", "A\xC2\xA0\xE2\x80\x83 \xE3\x80\x80" "B\xE2\x80\xA8" "C", "A B C"},
        {"trimmed", " \t\r\n Model \r\n\x00", "Model"},
        {"nothing but blanks", " \t\r\n", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(identify::reported_text(c.raw), c.shown) << c.shape;
    }
}

TEST(ReportedText, KeepsAtMostItsLengthInCodePoints)
{
    const std::string cut = identify::reported_text(std::string(1000, 'x'));
    EXPECT_EQ(cut, std::string(identify::MAX_REPORTED_TEXT, 'x'));

    std::string accents;
    for (int i = 0; i < 300; ++i) accents += "\xC3\xA9";
    const std::string accents_cut = identify::reported_text(accents);
    EXPECT_EQ(text::code_point_count(accents_cut), identify::MAX_REPORTED_TEXT);
    EXPECT_EQ(accents_cut.size(), 2 * identify::MAX_REPORTED_TEXT) << "no sequence is cut in two";

    // A blank that would end the text at the cut goes with the word after it.
    const std::string before_blank(identify::MAX_REPORTED_TEXT - 1, 'x');
    EXPECT_EQ(identify::reported_text(before_blank + " y"), before_blank);
    // Dropped and collapsed characters do not count.
    EXPECT_EQ(identify::reported_text(std::string(500, '\x01') + "   " + std::string(identify::MAX_REPORTED_TEXT, 'z')),
              std::string(identify::MAX_REPORTED_TEXT, 'z'));
}

}  // namespace
