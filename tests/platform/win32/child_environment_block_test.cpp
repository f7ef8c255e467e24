// The environment block as CreateProcess takes it, read and written, and the pinned values taken
// from the system, not from this process's variables.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32/child_environment.h"
#include "fixtures/environment_override.h"

namespace {

using platform::EnvironmentVariable;
using namespace std::string_literals;

TEST(ChildEnvironmentBlock, ReadAndWrittenAsCreateProcessTakesIt)
{
    const std::wstring block = L"=C:=C:\\x\0A=1\0B=x=y\0Empty=\0\0"s;
    const std::vector<EnvironmentVariable> parsed = platform::win32::parse_environment_block(block);
    EXPECT_EQ(parsed, (std::vector<EnvironmentVariable>{{"A", "1"}, {"B", "x=y"}, {"Empty", ""}}));
    EXPECT_EQ(platform::win32::environment_block(parsed), L"A=1\0B=x=y\0Empty=\0\0"s);
    EXPECT_EQ(platform::win32::environment_block({}), L"\0\0"s);
    EXPECT_TRUE(platform::win32::parse_environment_block(L"\0"s).empty());
}

TEST(ChildEnvironmentBlock, PinnedValuesComeFromTheSystemNotFromTheVariables)
{
    const testing_support::EnvironmentOverride root("SystemRoot", "C:\\Users\\user\\fake");
    const testing_support::EnvironmentOverride path("PATH", "C:\\Users\\user\\bin");
    const std::vector<EnvironmentVariable> pinned = platform::win32::pinned_child_variables();
    const auto value = [&](std::string_view name) {
        for (const EnvironmentVariable& v : pinned) {
            if (v.name == name) return v.value;
        }
        return std::string("(missing)");
    };
    EXPECT_EQ(value("SystemRoot").find("fake"), std::string::npos) << value("SystemRoot");
    EXPECT_EQ(value("windir"), value("SystemRoot"));
    EXPECT_EQ(value("PATH").find("user"), std::string::npos) << value("PATH");
    EXPECT_EQ(value("ComSpec"), value("PATH").substr(0, value("PATH").find(';')) + "\\cmd.exe");
    EXPECT_EQ(value("TEMP"), value("TMP"));
}

}  // namespace
