#include <gtest/gtest.h>

#include "platform/mapped_drive.h"

namespace {

TEST(MappedDrive, TheDriveIsReplacedByItsShare)
{
    struct Case {
        const char* path;
        const char* share;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Z:\\Tools\\Installer.exe", "\\\\srv\\it", "\\\\srv\\it\\Tools\\Installer.exe"},
        {"z:\\Tools\\Installer.exe", "\\\\srv\\it\\", "\\\\srv\\it\\Tools\\Installer.exe"},
        {"Z:/Tools/Büro.exe", "\\\\srv.example\\it$", "\\\\srv.example\\it$\\Tools/Büro.exe"},
        {"Z:\\", "\\\\srv\\it", "\\\\srv\\it"},
        // no drive letter: nothing to replace
        {"\\\\srv\\it\\x.exe", "\\\\srv\\it", std::nullopt},
        {"1:\\x.exe", "\\\\srv\\it", std::nullopt},
        {"Z", "\\\\srv\\it", std::nullopt},
        // what the system gave is no share
        {"Z:\\x.exe", "", std::nullopt},
        {"Z:\\x.exe", "C:\\share", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::path_on_share(c.path, c.share), c.expected) << c.path;
}

}  // namespace
