#include "platform/child_environment.h"

#include <algorithm>

namespace platform {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The order CreateProcess documents for the block: by code unit with letters upper-cased, no locale.
// The names that reach a child are ASCII but for a test's own, which only has to be unique.
bool name_less(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return upper(x) < upper(y); });
}

bool same_name(std::string_view a, std::string_view b) { return !name_less(a, b) && !name_less(b, a); }

bool listed(std::string_view name, std::span<const std::string_view> names)
{
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return same_name(n, name); });
}

}  // namespace

std::vector<EnvironmentVariable> child_environment(std::span<const EnvironmentVariable> parent,
                                                   std::span<const EnvironmentVariable> pinned,
                                                   std::span<const std::string_view> also_inherited)
{
    std::vector<EnvironmentVariable> out;
    const auto is_pinned = [&](std::string_view name) {
        return std::any_of(pinned.begin(), pinned.end(), [&](const EnvironmentVariable& p) { return same_name(p.name, name); });
    };
    const auto is_taken = [&](std::string_view name) {
        return std::any_of(out.begin(), out.end(), [&](const EnvironmentVariable& v) { return same_name(v.name, name); });
    };
    for (const EnvironmentVariable& variable : parent) {
        if (variable.name.empty() || is_pinned(variable.name) || is_taken(variable.name)) continue;
        if (listed(variable.name, INHERITED_VARIABLES) || listed(variable.name, also_inherited)) out.push_back(variable);
    }
    for (const EnvironmentVariable& variable : pinned) {
        if (!variable.name.empty() && !is_taken(variable.name)) out.push_back(variable);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const EnvironmentVariable& a, const EnvironmentVariable& b) { return name_less(a.name, b.name); });
    return out;
}

}  // namespace platform
