#include "platform/mapped_drive.h"

namespace platform {

std::optional<std::string> path_on_share(std::string_view path, std::string_view share)
{
    const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() < 2 || !is_letter(path[0]) || path[1] != ':') return std::nullopt;
    const auto is_separator = [](char c) { return c == '\\' || c == '/'; };
    if (share.size() < 3 || !is_separator(share[0]) || !is_separator(share[1])) return std::nullopt;
    while (!share.empty() && is_separator(share.back())) share.remove_suffix(1);

    std::string_view rest = path.substr(2);
    while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
    std::string out(share);
    if (!rest.empty()) {
        out += '\\';
        out += rest;
    }
    return out;
}

}  // namespace platform
