#pragma once
// Model names and what a printer says of itself, as words to compare: "QEL MX-C3070 Colour PCL6"
// and "qel mx c3070 colour pcl 6" are the same words, and "MX-3050" is not a word of "MX-30500".

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace identify {

// The page description language a text names, when it names one kind only.
enum class PageLanguage { none, pcl, postscript };

// The words of a text in small letters: runs of ASCII letters and digits and of characters
// beyond ASCII other than white space; white space and every other ASCII character separate
// words.
std::vector<std::string> words_of(std::string_view text);

// The language the words name: PCL (pcl, pcl6, "pcl 5e", "pcl xl", ...) or PostScript
// (postscript, ps, ps3, ...); none when they name neither or both.
PageLanguage page_language_of(const std::vector<std::string>& words);

// The words that tell one model from another: without the leading vendor words (a maker's name
// the text begins with), the page language words and words such as "series" that any model's
// name may carry.
std::vector<std::string> core_words(const std::vector<std::string>& words, const std::set<std::string>& vendor_words);

// Whether the core words, joined, equal some run of consecutive text words joined: word bounds
// count, the punctuation and blanks between words do not ("MX-C3070" is in "QEL MXC3070 PS").
bool occurs_in(const std::vector<std::string>& core, const std::vector<std::string>& text_words);

}  // namespace identify
