#include "identify/model_words.h"

#include <algorithm>
#include <array>

#include "text/lower_case.h"
#include "text/utf8.h"
#include "text/whitespace.h"

namespace identify {
namespace {

constexpr bool is_word_byte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

template <std::size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

constexpr std::array<std::string_view, 7> PCL_WORDS = {"pcl", "pcl5", "pcl5e", "pcl5c", "pcl6", "pclxl", "pcl3gui"};
constexpr std::array<std::string_view, 5> POSTSCRIPT_WORDS = {"postscript", "ps", "ps2", "ps3", "pscript"};
// Written apart from their language's name: "PCL 6", "PCL XL", "PS 3".
constexpr std::array<std::string_view, 6> LANGUAGE_VERSIONS = {"5", "5e", "5c", "6", "xl", "3"};
// Words any model's name may carry; "series" names a family by one of its models.
constexpr std::array<std::string_view, 4> GENERIC_WORDS = {"series", "printer", "driver", "class"};

PageLanguage language_of_word(std::string_view word)
{
    if (is_one_of(word, PCL_WORDS)) return PageLanguage::pcl;
    if (is_one_of(word, POSTSCRIPT_WORDS)) return PageLanguage::postscript;
    return PageLanguage::none;
}

}  // namespace

std::vector<std::string> words_of(std::string_view text)
{
    const std::string lower = text::to_lower(text);
    std::vector<std::string> words;
    std::string word;
    for (std::size_t pos = 0; pos < lower.size();) {
        const text::Utf8Step step = text::next_utf8(lower, pos);
        const bool ascii = step.code_point && *step.code_point < 0x80;
        const bool separates =
            ascii ? !is_word_byte(lower[pos]) : step.code_point && text::is_unicode_space(*step.code_point);
        if (separates) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word.append(lower, pos, step.length);
        }
        pos += step.length;
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

PageLanguage page_language_of(const std::vector<std::string>& words)
{
    bool pcl = false;
    bool postscript = false;
    for (const std::string& word : words) {
        const PageLanguage language = language_of_word(word);
        pcl = pcl || language == PageLanguage::pcl;
        postscript = postscript || language == PageLanguage::postscript;
    }
    if (pcl == postscript) return PageLanguage::none;
    return pcl ? PageLanguage::pcl : PageLanguage::postscript;
}

std::vector<std::string> core_words(const std::vector<std::string>& words, const std::set<std::string>& vendor_words)
{
    std::size_t first = 0;
    // A name that is all vendor words keeps its last one.
    while (first + 1 < words.size() && vendor_words.contains(words[first])) ++first;
    std::vector<std::string> core;
    bool after_language = false;
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool language = language_of_word(word) != PageLanguage::none;
        const bool version = after_language && is_one_of(word, LANGUAGE_VERSIONS);
        if (!language && !version && !is_one_of(word, GENERIC_WORDS)) core.push_back(word);
        after_language = language;
    }
    return core;
}

bool occurs_in(const std::vector<std::string>& core, const std::vector<std::string>& text_words)
{
    std::string joined;
    for (const std::string& word : core) joined += word;
    if (joined.empty()) return false;
    for (std::size_t start = 0; start < text_words.size(); ++start) {
        std::size_t length = 0;
        for (std::size_t end = start; end < text_words.size(); ++end) {
            const std::string& word = text_words[end];
            if (joined.compare(length, word.size(), word) != 0) break;
            length += word.size();
            if (length == joined.size()) return true;
        }
    }
    return false;
}

}  // namespace identify
