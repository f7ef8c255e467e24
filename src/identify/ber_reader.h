#pragma once
// Reads BER elements from untrusted bytes: definite lengths only, every length checked against
// what is left, single-byte tags only. Every fault is a DecodeError.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace identify::ber {

struct Element {
    std::byte tag{};
    std::span<const std::byte> contents;
};

class Reader {
public:
    explicit Reader(std::span<const std::byte> bytes) : rest_(bytes) {}

    bool at_end() const { return rest_.empty(); }
    // The next element whatever its tag.
    Element next();
    // The next element, which must carry `tag`.
    std::span<const std::byte> expect(std::byte tag, const char* what);
    // DecodeError when bytes are left over.
    void expect_end(const char* what) const;

private:
    std::span<const std::byte> rest_;
};

bool is_constructed(std::byte tag);
// A signed INTEGER's contents that fits 32 bits.
std::int32_t to_int32(std::span<const std::byte> contents, const char* what);
// An OBJECT IDENTIFIER's contents as dotted decimal text.
std::string to_dotted_oid(std::span<const std::byte> contents);

}  // namespace identify::ber
