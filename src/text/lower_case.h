#pragma once
// Letter case for finding a model: a name matches a search text whatever the letter case of
// either.

#include <string>
#include <string_view>

namespace text {

// The text with its capital letters replaced by small ones: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic capitals (the scripts printer model names are written in), and the
// full-width Latin capitals; every other character, and any malformed byte, stays as it is.
std::string to_lower(std::string_view utf8);

}  // namespace text
