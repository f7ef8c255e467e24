#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "text/path_text.h"

namespace {

// The form the system takes at any length, and what must stay as it is: a relative path, which
// the system completes itself, and one in that form already. On POSIX nothing changes.
TEST(LongPath, FullPathsTakeTheFormWindowsTakesAtAnyLength)
{
    struct Case {
        const char* path;
        const char* on_windows;
    };
    const Case cases[] = {
        {"C:\\Users\\tech\\AppData\\Local\\Temp\\x.inf", "\\\\?\\C:\\Users\\tech\\AppData\\Local\\Temp\\x.inf"},
        {"C:/Temp/d64bit/B\u00FCro.inf", "\\\\?\\C:\\Temp\\d64bit\\B\u00FCro.inf"},
        {"\\\\srv\\it$\\PI\\mx_driver.zip", "\\\\?\\UNC\\srv\\it$\\PI\\mx_driver.zip"},
        {"\\\\?\\C:\\Temp\\x.inf", "\\\\?\\C:\\Temp\\x.inf"},
        {"\\\\?\\UNC\\srv\\it\\x.inf", "\\\\?\\UNC\\srv\\it\\x.inf"},
        {"d64bit\\x.inf", "d64bit\\x.inf"},
        {"C:relative.inf", "C:relative.inf"},
    };
    for (const Case& c : cases) {
        const std::string expected = platform::is_windows() ? c.on_windows : c.path;
        EXPECT_EQ(text::path_utf8(platform::long_path(text::utf8_path(c.path))), expected) << c.path;
    }
}

}  // namespace
