#pragma once
// What a printer says about itself comes in whatever encoding its firmware uses and may hold any
// byte; this makes it fit to show in the window and to write to the log.

#include <cstddef>
#include <string>
#include <string_view>

namespace identify {

inline constexpr std::size_t MAX_REPORTED_TEXT = 255;  // code points kept

// Valid UTF-8 is kept as it is; otherwise each byte is read as Windows-1252 (ISO-8859-1 for the
// bytes that code page leaves undefined). Line breaks, tabs and other white space become one
// blank, other control characters (C0, DEL, C1) are dropped; runs of blanks collapse to one, both
// ends are trimmed, and at most MAX_REPORTED_TEXT code points are kept (nothing marks the cut).
std::string reported_text(std::string_view raw);

}  // namespace identify
