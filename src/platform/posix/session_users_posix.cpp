// Development and tests: whoever runs the process is at the desktop. The SID is the one Unix users
// are given where Windows meets them (S-1-22-1-{uid}).
#include <pwd.h>
#include <unistd.h>

#include <string>

#include "platform/session_users.h"

namespace platform {

Account process_account()
{
    const uid_t uid = ::geteuid();
    Account account{"S-1-22-1-" + std::to_string(uid), {}};
    const passwd* entry = ::getpwuid(uid);
    account.name = entry != nullptr && entry->pw_name != nullptr ? entry->pw_name : account.sid;
    return account;
}

DesktopUser desktop_user() { return {process_account(), {}}; }

bool user_hive_loaded(std::string_view) { return true; }

}  // namespace platform
