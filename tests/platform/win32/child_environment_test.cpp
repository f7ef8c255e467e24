#include <gtest/gtest.h>

#include <string>

#include "platform/win32/child_environment.h"

namespace {

using platform::win32::with_variable;
using namespace std::string_literals;

TEST(ChildEnvironment, PinsOneVariableAndKeepsTheRest)
{
    struct Case {
        std::wstring block, expected;
    };
    const Case cases[] = {
        // replaced in place, whatever its letter case
        {L"=C:=C:\\x\0ALLUSERSPROFILE=a\0PSMODULEPATH=user\0windir=w\0\0"s,
         L"=C:=C:\\x\0ALLUSERSPROFILE=a\0PSModulePath=S\0windir=w\0\0"s},
        // inserted where the case-blind order puts it, after the drive entries
        {L"=C:=C:\\x\0path=p\0TEMP=t\0\0"s, L"=C:=C:\\x\0path=p\0PSModulePath=S\0TEMP=t\0\0"s},
        {L"A=1\0B=2\0\0"s, L"A=1\0B=2\0PSModulePath=S\0\0"s},
        {L"\0"s, L"PSModulePath=S\0\0"s},
        // a longer name that starts with it is another variable
        {L"PSModulePathX=1\0\0"s, L"PSModulePath=S\0PSModulePathX=1\0\0"s},
    };
    for (const Case& c : cases) EXPECT_EQ(with_variable(c.block, L"PSModulePath", L"S"), c.expected);
}

}  // namespace
