// The system's own answers, as far as one session can show them: the decision built on them is
// tested with injected identities (tests/install/per_user_settings_test.cpp).
#include <gtest/gtest.h>

#include "platform/session_users.h"

namespace {

TEST(SessionUsers, TheProcessAccountAndTheDesktopUserAreAnswered)
{
    const platform::Account me = platform::process_account();
    EXPECT_TRUE(me.sid.starts_with("S-1-5-")) << me.sid;
    EXPECT_FALSE(me.name.empty());
    EXPECT_TRUE(platform::user_hive_loaded(me.sid)) << me.sid;
    EXPECT_FALSE(platform::user_hive_loaded("S-1-5-21-1-2-3-4"));

    // Whoever it is (under Wine the one account; on a build machine perhaps another), an answer
    // names an account or says why there is none.
    const platform::DesktopUser desktop = platform::desktop_user();
    if (desktop.account) {
        EXPECT_TRUE(desktop.account->sid.starts_with("S-1-5-")) << desktop.account->sid;
        EXPECT_FALSE(desktop.account->name.empty());
    } else {
        EXPECT_FALSE(desktop.absent_reason.empty());
    }
}

}  // namespace
