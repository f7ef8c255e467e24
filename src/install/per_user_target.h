#pragma once
// Whose profile receives the per-user settings of an installation (the per-user registry template
// and "Set as default printer"). HKEY_CURRENT_USER and the default printer belong to the account
// the process runs as, which is not the person at the desktop when a technician elevated with an
// administrator's credentials or a deployment system runs the program as SYSTEM.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/session_users.h"

namespace install {

// The facts the choice rests on, as the system reports them (tests give their own).
struct UserSituation {
    platform::Account process;
    platform::DesktopUser desktop;
    bool desktop_hive_loaded = false;  // asked only when the desktop user is another account
};

// Reads the facts from the system; a failure to read them is said in absent_reason.
UserSituation read_user_situation();

struct PerUserTarget {
    enum class Kind {
        process_user,  // this process's own HKEY_CURRENT_USER, as PrintUI and reg.exe reach it
        desktop_user,  // another account's loaded hive, HKEY_USERS\{sid}
        nobody,        // no one to give them to: the per-user steps are skipped
    };
    Kind kind = Kind::process_user;
    platform::Account account;  // who receives them; empty for nobody
    std::string skip_reason;    // for nobody: why, in words that follow "were not applied: "
};

// The well-known service accounts (SYSTEM, LOCAL SERVICE, NETWORK SERVICE): their profiles are no
// person's.
bool is_service_account(std::string_view sid);

// The person at the desktop when there is one; the process's own account when it is that person,
// or when nobody is at the desktop and the process runs as a person (an administrator's remote
// session); nobody when the process is a service account with nobody at the desktop, or the
// desktop user's hive is not loaded.
PerUserTarget choose_per_user_target(const UserSituation& situation);

// One line for the log and the summary: who receives the per-user settings and why.
std::string describe_per_user_target(const PerUserTarget& target, const platform::Account& process);

// The per-user registry script rewritten for the user's hive: every key path under
// HKEY_CURRENT_USER (or HKCU), added or deleted ("[-..."), moves to HKEY_USERS\{sid}. Key lines
// under other roots and every value line stay as they are.
std::string rewrite_for_user_hive(std::string_view script, std::string_view sid);

}  // namespace install
