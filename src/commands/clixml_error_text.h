#pragma once
// Windows PowerShell started with -EncodedCommand and a redirected standard error does not write
// its errors there as text: it writes a line "#< CLIXML" and then one <Objs> document of serialised
// records. This gives back the text those records stand for, so that no operator ever reads the XML.

#include <string>
#include <string_view>

namespace commands {

// `stream` is an error stream as decoded text (LF or CR LF line ends). One that does not begin with
// the "#< CLIXML" line is returned unchanged. Otherwise the result is the error strings
// (<S S="Error">) in order, joined without separators, with XML entities and PowerShell's _xHHHH_
// escapes undone (their CR LF stays); progress and every other record are left out, so a stream of
// progress alone gives an empty text. A lone UTF-16 surrogate becomes U+FFFD. Colour sequences
// (SGR: ESC [ digits and semicolons m), which PowerShell 7 puts around its error text, are removed.
// A stream that is not exactly that format (truncated, unbalanced or unknown markup, a bad entity,
// an "_x" that is no escape, anything after the document) is returned unchanged rather than lost.
std::string clixml_error_text(std::string_view stream);

}  // namespace commands
