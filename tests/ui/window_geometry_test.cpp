// Where the window opens and how small it may get, for the screens and scalings people have.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "ui/dpi_scale.h"
#include "ui/window_geometry.h"

namespace ui {

// Failure messages show rectangles as "(left, top)-(right, bottom) W x H".
void PrintTo(const ScreenRect& rect, std::ostream* out)
{
    *out << "(" << rect.left << ", " << rect.top << ")-(" << rect.right << ", " << rect.bottom << ") " << rect.width()
         << " x " << rect.height();
}

void PrintTo(const PixelSize& size, std::ostream* out) { *out << size.width << " x " << size.height; }

}  // namespace ui

namespace {

using ui::FrameInsets;
using ui::PixelSize;
using ui::ScreenRect;
using ui::WindowRequest;

// The Parts' sizes: the client area the layout wants, and the least one the operator may drag to.
constexpr PixelSize WANTED{700, 600};
constexpr PixelSize MINIMUM{660, 560};

// The frame of a sizeable window with a caption as Windows 10 draws it at 96 DPI (4 pixels of
// sizing border, 4 of padding, a caption of 23), scaled to `dpi`.
FrameInsets windows_frame(int dpi)
{
    const int side = ui::scale_for_dpi(8, dpi);
    return {side, ui::scale_for_dpi(31, dpi), side, side};
}

int dpi_of_percent(int percent) { return ui::BASE_DPI * percent / 100; }

struct Case {
    std::string name;
    ScreenRect work_area;
    int percent;
    ScreenRect window;
    PixelSize min_track;
};

// Taskbars are Windows 10's default, 40 pixels at 100 % and scaled with the rest; a screen
// without one is what Wine shows under Xvfb.
const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        // 716 x 639 fits and is centred; (1040 - 639) / 2 = 200.5 rounds down.
        {"1920x1080 at 100%, taskbar below", {0, 0, 1920, 1040}, 100, {602, 200, 1318, 839}, {676, 599}},
        {"1920x1080 at 125%, taskbar below", {0, 0, 1920, 1030}, 125, {512, 115, 1407, 914}, {845, 749}},
        {"1920x1080 at 150%, taskbar below", {0, 0, 1920, 1020}, 150, {423, 30, 1497, 989}, {1014, 899}},
        // 1253 x 1118 is taller than the work area: cut to it, and so is the least height.
        {"1920x1080 at 175%, taskbar below", {0, 0, 1920, 1010}, 175, {333, 0, 1586, 1010}, {1183, 1010}},
        {"1366x768 at 100%, taskbar below", {0, 0, 1366, 728}, 100, {325, 44, 1041, 683}, {676, 599}},
        {"1366x768 at 125%, taskbar below", {0, 0, 1366, 718}, 125, {235, 0, 1130, 718}, {845, 718}},
        {"1280x800 at 150%, no taskbar", {0, 0, 1280, 800}, 150, {103, 0, 1177, 800}, {1014, 800}},
        {"1024x600 at 100%, no taskbar", {0, 0, 1024, 600}, 100, {154, 0, 870, 600}, {676, 599}},
        {"1920x1080 at 100%, taskbar on top", {0, 40, 1920, 1080}, 100, {602, 240, 1318, 879}, {676, 599}},
        {"1366x768 at 100%, taskbar on the left", {62, 0, 1366, 768}, 100, {356, 64, 1072, 703}, {676, 599}},
        {"second monitor left of the primary, 1920x1080 at 100%", {-1920, 0, 0, 1040}, 100, {-1318, 200, -602, 839},
         {676, 599}},
        {"second monitor left of and above the primary, 1280x1024 at 100%", {-1280, -200, 0, 824}, 100,
         {-998, -8, -282, 631}, {676, 599}},
        {"second monitor left of the primary, 1366x768 at 125%", {-1366, 0, 0, 718}, 125, {-1131, 0, -236, 718},
         {845, 718}},
    };
    return table;
}

TEST(WindowGeometry, WindowFitsTheWorkAreaAtEveryScaling)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const int dpi = dpi_of_percent(c.percent);
        const ui::WindowFit fit = ui::fit_window({c.work_area, dpi, windows_frame(dpi), WANTED, MINIMUM});
        EXPECT_EQ(fit.window, c.window);
        EXPECT_EQ(fit.min_track, c.min_track);
        EXPECT_EQ(ui::min_track_size(c.work_area, dpi, windows_frame(dpi), MINIMUM), c.min_track);
    }
}

// What the table's rows have in common, so that a new row cannot state something impossible.
TEST(WindowGeometry, WindowNeverLeavesTheWorkAreaAndIsCentredInIt)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const int dpi = dpi_of_percent(c.percent);
        const FrameInsets frame = windows_frame(dpi);
        const ScreenRect window = ui::fit_window({c.work_area, dpi, frame, WANTED, MINIMUM}).window;
        EXPECT_GE(window.left, c.work_area.left);
        EXPECT_GE(window.top, c.work_area.top);
        EXPECT_LE(window.right, c.work_area.right);
        EXPECT_LE(window.bottom, c.work_area.bottom);
        const int wanted_width = ui::scale_for_dpi(WANTED.width, dpi) + frame.left + frame.right;
        const int wanted_height = ui::scale_for_dpi(WANTED.height, dpi) + frame.top + frame.bottom;
        EXPECT_EQ(window.width(), std::min(wanted_width, c.work_area.width()));
        EXPECT_EQ(window.height(), std::min(wanted_height, c.work_area.height()));
        // Centred, the odd pixel going to the right and below.
        const int spare_x = c.work_area.width() - window.width();
        const int spare_y = c.work_area.height() - window.height();
        EXPECT_EQ(window.left - c.work_area.left, spare_x / 2);
        EXPECT_EQ(window.top - c.work_area.top, spare_y / 2);
    }
}

TEST(WindowGeometry, MinimumLargerThanTheWantedSizeWins)
{
    const ui::WindowFit fit = ui::fit_window({{0, 0, 1920, 1040}, 96, {}, {600, 500}, {660, 560}});
    EXPECT_EQ(fit.window, (ScreenRect{630, 240, 1290, 800}));
    EXPECT_EQ(fit.min_track, (PixelSize{660, 560}));
}

TEST(WindowGeometry, UnknownWorkAreaCutsNothing)
{
    const ui::WindowFit fit = ui::fit_window({{}, 144, {12, 47, 12, 12}, WANTED, MINIMUM});
    EXPECT_EQ(fit.window, (ScreenRect{0, 0, 1074, 959}));
    EXPECT_EQ(fit.min_track, (PixelSize{1014, 899}));
}

// WM_DPICHANGED suggests a rectangle on the new monitor; the window keeps it where it fits.
TEST(WindowGeometry, KeepInsideMovesAndCutsAsLittleAsPossible)
{
    struct Move {
        std::string name;
        ScreenRect rect;
        ScreenRect work_area;
        ScreenRect expected;
    };
    const std::vector<Move> moves = {
        {"inside stays", {100, 100, 816, 739}, {0, 0, 1920, 1040}, {100, 100, 816, 739}},
        {"below the bottom moves up", {100, 600, 816, 1239}, {0, 0, 1920, 1040}, {100, 401, 816, 1040}},
        {"right of the edge moves left", {1500, 10, 2216, 649}, {0, 0, 1920, 1040}, {1204, 10, 1920, 649}},
        {"above a top taskbar moves down", {100, 0, 816, 639}, {0, 40, 1920, 1080}, {100, 40, 816, 679}},
        {"taller than the work area is cut", {200, -50, 1274, 1009}, {0, 0, 1280, 800}, {200, 0, 1274, 800}},
        {"wider and taller is cut to the work area", {-10, -10, 2000, 1200}, {0, 0, 1280, 800}, {0, 0, 1280, 800}},
        {"on a monitor at negative coordinates", {-300, -100, 595, 699}, {-1366, 0, 0, 718}, {-895, 0, 0, 718}},
        {"unknown work area leaves it", {5, 5, 10, 10}, {}, {5, 5, 10, 10}},
    };
    for (const Move& m : moves) {
        EXPECT_EQ(ui::keep_inside(m.rect, m.work_area), m.expected) << m.name;
    }
}

}  // namespace
