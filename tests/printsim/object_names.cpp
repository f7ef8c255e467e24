#include "object_names.h"

#include <optional>
#include <string>
#include <vector>

#include "text/utf8.h"

namespace printsim {

namespace {

char32_t fold(char32_t c)
{
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

// PowerShell's own wildcard dialect (with its backtick escape), which no library speaks.
struct Token {
    enum Kind { LITERAL, ANY_ONE, ANY_RUN, SET } kind = LITERAL;
    char32_t literal = 0;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // SET
};

std::optional<std::vector<Token>> parse_pattern(const std::u32string& p)
{
    std::vector<Token> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (c == U'`' && i + 1 < p.size()) {
            out.push_back({Token::LITERAL, p[++i], {}});
        } else if (c == U'*') {
            out.push_back({Token::ANY_RUN, 0, {}});
        } else if (c == U'?') {
            out.push_back({Token::ANY_ONE, 0, {}});
        } else if (c == U'[') {
            Token set{Token::SET, 0, {}};
            std::size_t k = i + 1;
            for (; k < p.size() && p[k] != U']'; ++k) {
                char32_t first = p[k];
                if (first == U'`' && k + 1 < p.size()) first = p[++k];
                char32_t last = first;
                if (k + 2 < p.size() && p[k + 1] == U'-' && p[k + 2] != U']') {
                    last = p[k + 2];
                    k += 2;
                }
                set.ranges.emplace_back(fold(first), fold(last));
            }
            if (k >= p.size()) return std::nullopt;
            i = k;
            out.push_back(std::move(set));
        } else {
            out.push_back({Token::LITERAL, c, {}});
        }
    }
    return out;
}

bool matches_one(const Token& t, char32_t c)
{
    switch (t.kind) {
    case Token::LITERAL: return fold(t.literal) == fold(c);
    case Token::ANY_ONE: return true;
    case Token::SET:
        for (const auto& [first, last] : t.ranges) {
            if (fold(c) >= first && fold(c) <= last) return true;
        }
        return false;
    case Token::ANY_RUN: break;
    }
    return false;
}

// As PowerShell decides whether a -Name value is a pattern at all: an unescaped *, ?, [ or ].
bool contains_wildcards(std::string_view pattern)
{
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '*' || c == '?' || c == '[' || c == ']') return true;
        if (c == '`') ++i;
    }
    return false;
}

// A pattern without wildcards names one object: its escapes are dropped, as PowerShell does.
std::string unescape(std::string_view pattern)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '`' && i + 1 < pattern.size()) ++i;
        out += pattern[i];
    }
    return out;
}

}  // namespace

bool same_name(std::string_view a, std::string_view b)
{
    const std::u32string x = text::to_u32(a);
    const std::u32string y = text::to_u32(b);
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (fold(x[i]) != fold(y[i])) return false;
    }
    return true;
}

bool wildcard_match(std::string_view pattern, std::string_view name)
{
    if (!contains_wildcards(pattern)) return same_name(unescape(pattern), name);
    const auto tokens = parse_pattern(text::to_u32(pattern));
    if (!tokens) return false;
    const std::u32string s = text::to_u32(name);
    // reachable[j]: the tokens so far can match the first j characters.
    std::vector<bool> reachable(s.size() + 1, false);
    reachable[0] = true;
    for (const Token& t : *tokens) {
        std::vector<bool> next(s.size() + 1, false);
        for (std::size_t j = 0; j <= s.size(); ++j) {
            if (t.kind == Token::ANY_RUN) {
                next[j] = reachable[j] || (j > 0 && next[j - 1]);
            } else if (j > 0) {
                next[j] = reachable[j - 1] && matches_one(t, s[j - 1]);
            }
        }
        reachable = std::move(next);
    }
    return reachable[s.size()];
}

std::string wildcard_escape(std::string_view name)
{
    std::string out;
    for (const char c : name) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '`') out += '`';
        out += c;
    }
    return out;
}

}  // namespace printsim
