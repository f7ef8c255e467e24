#pragma once
// Wire bytes in the identify tests: written as hex where the bytes are the point, as text where
// the protocol is text.

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace identify_test {

// "30 26 02 01" and the like; blanks between the bytes are optional.
inline std::vector<std::byte> from_hex(std::string_view hex)
{
    const auto nibble = [](char c) -> unsigned {
        if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
        throw std::invalid_argument("not hex");
    };
    std::vector<std::byte> out;
    for (std::size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::byte>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
        i += 2;
    }
    return out;
}

inline std::string to_hex(std::span<const std::byte> bytes)
{
    static constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string out;
    for (const std::byte b : bytes) {
        if (!out.empty()) out += ' ';
        out += DIGITS[std::to_integer<unsigned>(b) >> 4];
        out += DIGITS[std::to_integer<unsigned>(b) & 0x0F];
    }
    return out;
}

inline std::vector<std::byte> from_text(std::string_view s)
{
    const auto bytes = std::as_bytes(std::span(s.data(), s.size()));
    return {bytes.begin(), bytes.end()};
}

inline std::string to_text(std::span<const std::byte> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace identify_test
