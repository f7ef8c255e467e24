#pragma once
// HTTP/1.1 from the client's side, only as far as one POST and its answer go: the request closes
// the connection, the answer is read from any bytes with its headers and body bounded.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace identify {

inline constexpr std::size_t MAX_HTTP_RESPONSE_SIZE = 256 * 1024;
inline constexpr std::size_t MAX_HTTP_HEADER_SIZE = 16 * 1024;

// The Host header's value: an IPv6 literal in brackets and without its zone id ("%eth0"), which
// names an interface of this machine and means nothing to the server.
std::string http_host_header(std::string_view host, int port);

// "POST" with Host, Content-Type, Content-Length and "Connection: close", then the body.
// std::invalid_argument when a header text or the path holds a line break or other control
// character, which would end the header early.
std::string encode_http_post(std::string_view host_header, std::string_view path, std::string_view content_type,
                             std::span<const std::byte> body);

struct HttpResponse {
    int status = 0;
    std::string reason;
    std::string content_type;
    std::vector<std::byte> body;
};

// The answer once it is complete; nothing while more bytes are needed. The body is delimited by
// Content-Length, by the chunked transfer coding or, without either, by the end of the
// connection. DecodeError when the bytes are not a response, exceed the bounds above, or the
// connection closed before the answer was complete.
std::optional<HttpResponse> try_decode_http_response(std::span<const std::byte> received, bool connection_closed);

}  // namespace identify
