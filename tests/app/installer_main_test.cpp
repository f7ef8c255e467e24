// The process's life: the elevation notice and relaunch, the window's run, and a failed start.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/installer_main.h"

namespace {

namespace fs = std::filesystem;
using testing_support::AppFixture;
using testing_support::FakeMainWindow;
using Box = AppFixture::Box;
using BoxKind = AppFixture::BoxKind;

// Start-up with every effect recorded in one journal, in order.
struct Startup {
    AppFixture fixture;
    std::vector<std::string> journal;
    bool admin = true;
    std::function<void(FakeMainWindow&)> event_loop;
    std::function<std::unique_ptr<FakeMainWindow>()> make_window = [] { return std::make_unique<FakeMainWindow>(); };

    int run(const std::vector<std::string>& argv)
    {
        app::StartupServices services;
        services.prepare_process = [this] { journal.push_back("prepare process"); };
        services.is_admin = [this] {
            journal.push_back("is admin?");
            return admin;
        };
        services.run_as_admin = [this](const std::vector<std::string>& args) {
            std::string line = "relaunch";
            for (const std::string& a : args) line += " [" + a + "]";
            journal.push_back(line);
        };
        services.show_notice = [this](const std::string& title, const std::string& text) {
            journal.push_back("notice " + title + ": " + text);
        };
        services.app = fixture.services();
        return app::run_installer(argv, [this]() -> std::unique_ptr<ui::MainWindow> {
            journal.push_back("create window");
            std::unique_ptr<FakeMainWindow> window = make_window();
            window->event_loop = [this](FakeMainWindow& w) {
                journal.push_back("event loop");
                if (event_loop) event_loop(w);
            };
            return window;
        }, services);
    }

    fs::path app_folder() const { return fixture.resources().parent_path() / "appdata"; }
};

TEST(InstallerMain, WithoutAdministratorRightsItSaysSoRelaunchesAndCreatesNothing)
{
    Startup s;
    s.admin = false;
    EXPECT_EQ(s.run({"C:\\Tools\\installer.exe", "one", "two words"}), 0);
    EXPECT_EQ(s.journal, (std::vector<std::string>{
                             "prepare process",
                             "is admin?",
                             "notice Elevation Required: The installer needs administrator privileges.\nClick OK to continue.",
                             "relaunch [C:\\Tools\\installer.exe] [one] [two words]",
                         }));
    EXPECT_FALSE(fs::exists(s.app_folder())) << "no log file, no folder";
}

TEST(InstallerMain, ElevatedItRunsTheWindowUntilClosedAndClosesTheLog)
{
    Startup s;
    s.event_loop = [&](FakeMainWindow& w) {
        // Start-up's work has run: the models are listed, nothing is busy any more.
        EXPECT_EQ(w.items, testing_support::MODELS);
        w.events->on_close_requested();
        EXPECT_TRUE(w.destroyed);
    };

    EXPECT_EQ(s.run({"installer.exe"}), 0);

    EXPECT_EQ(s.journal, (std::vector<std::string>{"prepare process", "is admin?", "create window", "event loop"}));
    const fs::path log_file = fs::directory_iterator(s.app_folder() / "QEL" / "PrinterInstaller" / "Logs")->path();
    const auto lines = testing_support::log_lines_of(log_file);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("INFO: Cleaned up temp dir: ")) << lines.back();
    runtime::log_info("after the run");
    EXPECT_EQ(testing_support::log_lines_of(log_file), lines) << "the log was closed on the way out";
}

TEST(InstallerMain, OffWindowsNoElevationIsAskedAndTheWindowExplainsItself)
{
    Startup s;
    s.fixture.windows = false;
    std::vector<Box> boxes;
    s.event_loop = [&](FakeMainWindow& w) {
        boxes = w.boxes;
        w.events->on_close_requested();
    };
    EXPECT_EQ(s.run({"installer"}), 0);
    EXPECT_EQ(s.journal, (std::vector<std::string>{"prepare process", "create window", "event loop"}));
    EXPECT_EQ(boxes, (std::vector<Box>{{BoxKind::error, "Printer Installer", "This installer only supports Windows."}}));
}

TEST(InstallerMain, AFailedStartIsShownAndEndsWithStatusOne)
{
    struct Case {
        const char* name;
        bool window_fails;
    };
    for (const Case& c : {Case{"no window", true}, Case{"no application folder", false}}) {
        SCOPED_TRACE(c.name);
        Startup s;
        std::vector<Box> window_boxes;
        if (c.window_fails) {
            s.make_window = []() -> std::unique_ptr<FakeMainWindow> { throw std::runtime_error("no window class"); };
        } else {
            // A file where the application folder's parent must go.
            testing_support::write_file(s.app_folder(), "in the way");
            s.make_window = [&] {
                auto window = std::make_unique<FakeMainWindow>();
                window->on_box = [&](const Box& box) { window_boxes.push_back(box); };
                return window;
            };
        }

        EXPECT_EQ(s.run({"installer"}), 1);

        if (c.window_fails) {
            ASSERT_EQ(s.journal.size(), 4U);
            EXPECT_EQ(s.journal.back(), "notice Printer Installer: The installer could not start:\nno window class");
        } else {
            EXPECT_EQ(s.journal, (std::vector<std::string>{"prepare process", "is admin?", "create window"}));
            ASSERT_EQ(window_boxes.size(), 1U);
            EXPECT_EQ(window_boxes[0].kind, BoxKind::error);
            EXPECT_TRUE(window_boxes[0].text.starts_with("The installer could not start:\n")) << window_boxes[0].text;
        }
        EXPECT_TRUE(fs::is_empty(s.fixture.temp_root())) << "no temporary folder is left behind";
    }
}

}  // namespace
