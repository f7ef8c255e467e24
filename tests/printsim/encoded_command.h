#pragma once
// PowerShell's -EncodedCommand: Base64 of the script's UTF-16LE code units.

#include <optional>
#include <string>
#include <string_view>

namespace printsim {

// The script as UTF-8, or nothing when the text is not strict Base64 (standard alphabet, padded to
// a multiple of four, no blanks, unused bits zero) of well-formed UTF-16LE.
std::optional<std::string> decode_encoded_command(std::string_view base64);

// -EncodedCommand's form of a UTF-8 script: Base64 of its UTF-16LE code units.
std::string encode_encoded_command(std::string_view script);

// Strict Base64 of the bytes: how the printer details query hands its values back.
std::string encode_base64(std::string_view bytes);

// The bytes of strict Base64 as a string (the stub module's values: UTF-8), or nothing.
std::optional<std::string> decode_base64_utf8(std::string_view base64);

}  // namespace printsim
