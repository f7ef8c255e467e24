#pragma once
// Who this process runs as, and who is signed in at the desktop. They differ when a technician
// types an administrator's credentials at a standard user's elevation prompt (the elevated process
// is the administrator, the desktop stays the user's) and when a deployment system runs the program
// as SYSTEM. Per-user settings belong to the person at the desktop.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Account {
    std::string sid;   // the string form, S-1-5-21-...
    std::string name;  // DOMAIN\user as the system names it; the SID itself when it has no name

    friend bool operator==(const Account&, const Account&) = default;
};

// The account this process runs as. Throws when the system does not say.
Account process_account();

struct DesktopUser {
    std::optional<Account> account;
    std::string absent_reason;  // with no account: why, in words ("nobody is signed in at the desktop")
};

// The user signed in at this process's session; from a session without one (services, SYSTEM),
// the one user of the machine's active session. Nothing, with the reason, when nobody is signed
// in, several are, or the system does not say.
DesktopUser desktop_user();

// Whether the user's own registry hive is loaded (HKEY_USERS\{sid}): only then can its per-user
// settings be written.
bool user_hive_loaded(std::string_view sid);

}  // namespace platform
