// HTTP answers of any bytes (the first byte says whether the connection has closed): the decoder
// refuses, waits or returns an answer within its bounds; a complete answer stays the same when the
// connection closes after it, and its body written again with Content-Length and as chunks reads
// back the same. A POST of the input as its body, made into an answer, gives the body back.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "identify/decode_error.h"
#include "identify/http_message.h"

namespace {

std::optional<identify::HttpResponse> decoded(std::string_view bytes, bool closed)
{
    return identify::try_decode_http_response(std::as_bytes(std::span(bytes.data(), bytes.size())), closed);
}

bool same(const identify::HttpResponse& a, const identify::HttpResponse& b)
{
    return a.status == b.status && a.reason == b.reason && a.content_type == b.content_type && a.body == b.body;
}

std::string head_of(const identify::HttpResponse& r)
{
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + (r.reason.empty() ? "" : " " + r.reason) + "\r\n";
    if (!r.content_type.empty()) head += "Content-Type: " + r.content_type + "\r\n";
    return head;
}

void check_written_again(const identify::HttpResponse& r)
{
    const std::string_view body(reinterpret_cast<const char*>(r.body.data()), r.body.size());
    const std::string with_length = head_of(r) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
    std::string chunked = head_of(r) + "Transfer-Encoding: chunked\r\n\r\n";
    // Chunks of growing size, so that both one-byte and longer chunks occur.
    for (std::size_t pos = 0, step = 1; pos < body.size(); pos += step, step = step * 2 + 1) {
        const std::string_view chunk = body.substr(pos, step);
        char size_hex[32];
        std::snprintf(size_hex, sizeof size_hex, "%zx", chunk.size());
        chunked += std::string(size_hex) + "\r\n" + std::string(chunk) + "\r\n";
    }
    chunked += "0\r\n\r\n";
    for (const std::string& again : {with_length, chunked}) {
        if (again.size() > identify::MAX_HTTP_RESPONSE_SIZE) continue;
        const auto read = decoded(again, false);
        fuzz::expect(read && same(*read, r), "written again, the answer reads the same", fuzz::shown(again.substr(0, 200)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const bool closed = (data[0] & 1) != 0;
    const std::string_view received(reinterpret_cast<const char*>(data + 1), size - 1);

    std::optional<identify::HttpResponse> response;
    try {
        response = decoded(received, closed);
    } catch (const identify::DecodeError&) {
        response.reset();
    }
    if (response) {
        fuzz::expect(response->status >= 200 && response->status <= 599, "a final status");
        fuzz::expect(response->body.size() <= identify::MAX_HTTP_RESPONSE_SIZE, "body within the bound");
        if (!closed) {
            const auto after_close = decoded(received, true);
            fuzz::expect(after_close && same(*after_close, *response), "the close changes nothing of a complete answer");
        }
        if (response->status != 204 && response->status != 304) check_written_again(*response);
    }

    // The input as the body of a POST, its request line made a status line.
    const std::string post = identify::encode_http_post("192.0.2.5:631", "/ipp/print", "application/ipp",
                                                        std::as_bytes(std::span(received.data(), received.size())));
    const std::string answer = "HTTP/1.1 200 OK" + post.substr(post.find("\r\n"));
    if (answer.size() > identify::MAX_HTTP_RESPONSE_SIZE) return 0;
    const auto read = decoded(answer, false);
    fuzz::expect(read.has_value(), "the POST as an answer is complete");
    fuzz::expect(read->content_type == "application/ipp", "its content type");
    fuzz::expect(std::string_view(reinterpret_cast<const char*>(read->body.data()), read->body.size()) == received,
                 "its body");
    return 0;
}
