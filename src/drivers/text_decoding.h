#pragma once
// Reading driver-package text files (INF files, registry templates) whose encoding nobody declares.

#include <filesystem>
#include <string>
#include <string_view>

namespace drivers {

// The whole file as UTF-8 text, decoded by the first of UTF-8 (one leading mark removed), UTF-16
// with a byte-order mark, UTF-16LE, Windows-1252 and ISO-8859-1 that accepts every byte of it, with
// CR LF and lone CR turned into LF. Every decoder is strict: malformed input moves on to the next
// one and is never replaced. A file that cannot be read (missing, a folder, access denied, a read
// error) throws std::system_error at once, its message naming the path.
std::string read_text_with_fallbacks(const std::filesystem::path& path);

// The decoding of read_text_with_fallbacks for bytes already in memory; never fails.
std::string decode_with_fallbacks(std::string_view bytes);

}  // namespace drivers
