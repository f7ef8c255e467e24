#include "install/per_user_target.h"

#include <exception>

namespace install {
namespace {

bool equals_ascii_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The length of the current-user root at the start of a key path ("HKEY_CURRENT_USER" or "HKCU",
// followed by the path's end, "\" or "]"), or 0.
std::size_t current_user_root(std::string_view path)
{
    for (const std::string_view root : {std::string_view("HKEY_CURRENT_USER"), std::string_view("HKCU")}) {
        if (path.size() < root.size() || !equals_ascii_ignoring_case(path.substr(0, root.size()), root)) continue;
        if (path.size() == root.size() || path[root.size()] == '\\' || path[root.size()] == ']') return root.size();
    }
    return 0;
}

}  // namespace

UserSituation read_user_situation()
{
    UserSituation situation;
    try {
        situation.process = platform::process_account();
    } catch (const std::exception& error) {
        // Without its own account the process cannot tell whether the desktop is someone else's.
        situation.desktop = {std::nullopt, std::string("this program's own account could not be read: ") + error.what()};
        return situation;
    }
    situation.desktop = platform::desktop_user();
    if (situation.desktop.account && situation.desktop.account->sid != situation.process.sid) {
        situation.desktop_hive_loaded = platform::user_hive_loaded(situation.desktop.account->sid);
    }
    return situation;
}

bool is_service_account(std::string_view sid)
{
    return sid == "S-1-5-18" || sid == "S-1-5-19" || sid == "S-1-5-20";
}

PerUserTarget choose_per_user_target(const UserSituation& situation)
{
    using Kind = PerUserTarget::Kind;
    const std::optional<platform::Account>& desktop = situation.desktop.account;
    if (situation.process.sid.empty()) return {Kind::nobody, {}, situation.desktop.absent_reason};
    if (!desktop) {
        if (is_service_account(situation.process.sid)) {
            return {Kind::nobody, {},
                    "this program runs as " + situation.process.name + " and " + situation.desktop.absent_reason};
        }
        return {Kind::process_user, situation.process, {}};
    }
    if (desktop->sid == situation.process.sid) return {Kind::process_user, situation.process, {}};
    if (!situation.desktop_hive_loaded) {
        return {Kind::nobody, {},
                "the user profile of " + desktop->name + ", who is signed in at the desktop, is not loaded"};
    }
    return {Kind::desktop_user, *desktop, {}};
}

std::string describe_per_user_target(const PerUserTarget& target, const platform::Account& process)
{
    switch (target.kind) {
    case PerUserTarget::Kind::process_user:
        return target.account.name + " (" + target.account.sid + "), the account this program runs as";
    case PerUserTarget::Kind::desktop_user:
        return target.account.name + " (" + target.account.sid + "), the user signed in at the desktop; this program "
               "runs as " + process.name;
    case PerUserTarget::Kind::nobody:
        break;
    }
    return "none: " + target.skip_reason;
}

std::string rewrite_for_user_hive(std::string_view script, std::string_view sid)
{
    std::string out;
    out.reserve(script.size() + 64);
    std::size_t start = 0;
    while (start <= script.size()) {
        const std::size_t end = script.find('\n', start);
        const std::string_view line =
            script.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A key line: "[" then the path, or "[-" then a path to delete; blanks may stand before it.
        std::size_t at = line.find_first_not_of(" \t");
        if (at != std::string_view::npos && line[at] == '[') {
            ++at;
            if (at < line.size() && line[at] == '-') ++at;
            if (const std::size_t root = current_user_root(line.substr(at))) {
                out.append(line.substr(0, at));
                out += "HKEY_USERS\\";
                out += sid;
                out.append(line.substr(at + root));
            } else {
                out.append(line);
            }
        } else {
            out.append(line);
        }
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace install
