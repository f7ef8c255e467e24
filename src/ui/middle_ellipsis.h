#pragma once
// A status text that must fit a few lines on screen: the longest word (in practice the log's or a
// file's path, which cannot wrap) loses characters from its middle, replaced by "...", until the
// text fits. Both ends of a path say the most: the drive and the file's name.

#include <functional>
#include <string>
#include <string_view>

namespace ui {

inline constexpr std::string_view ELLIPSIS = "...";

// `text` itself when `fits` accepts it; else the text with the fewest code points of its longest
// run of non-space characters replaced by ELLIPSIS that `fits` accepts (half of what is kept on
// each side, the extra one at the start), or that run cut to the ellipsis and one code point on
// each side when nothing fits.
std::string shorten_in_middle(std::string_view text, const std::function<bool(std::string_view)>& fits);

}  // namespace ui
