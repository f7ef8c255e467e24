#pragma once
// How the print system compares the names of its ports, drivers and printers: without regard to
// letter case, and, for the -Name parameter of the Get- cmdlets, as a PowerShell wildcard pattern.

#include <string>
#include <string_view>

namespace printsim {

// Equal apart from letter case. Only ASCII and Latin-1 letters are folded here; Windows folds every
// letter, which no test of ours needs.
bool same_name(std::string_view a, std::string_view b);

// PowerShell's wildcard rules, letter case ignored. A value without an unescaped *, ?, [ or ] is a
// plain name, compared once its backtick escapes are removed. Otherwise: * any run of characters,
// ? one character, [abc] and [a-z] one character of the set, ` makes the next character literal; a
// pattern that is not well formed (an unclosed [) matches nothing, as the cmdlet then finds nothing.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The pattern that matches exactly `name`: each *, ?, [, ] and ` behind a backtick.
std::string wildcard_escape(std::string_view name);

}  // namespace printsim
