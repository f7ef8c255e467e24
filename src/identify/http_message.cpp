#include "identify/http_message.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "identify/decode_error.h"
#include "text/ascii_case.h"

namespace identify {

namespace {

bool has_control(std::string_view s)
{
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

bool is_token_char(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b > 0x20 && b < 0x7F && std::string_view("\"(),/:;<=>?@[\\]{}").find(c) == std::string_view::npos;
}

std::string_view trimmed_ows(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A line ending in LF (a CR before it dropped) from `cursor`, or nothing when no LF has come yet.
std::optional<std::string_view> next_line(std::string_view all, std::size_t& cursor)
{
    const std::size_t lf = all.find('\n', cursor);
    if (lf == std::string_view::npos) return std::nullopt;
    std::string_view line = all.substr(cursor, lf - cursor);
    if (line.ends_with('\r')) line.remove_suffix(1);
    cursor = lf + 1;
    return line;
}

struct Head {
    int status = 0;
    std::string reason;
    std::string content_type;
    std::optional<std::size_t> content_length;
    bool chunked = false;
    std::size_t body_start = 0;
};

void read_status_line(std::string_view line, Head& head)
{
    // HTTP/1.x SP 3DIGIT [SP reason]
    if (line.size() < 12 || !line.starts_with("HTTP/1.") || line[7] < '0' || line[7] > '9' || line[8] != ' ') {
        throw DecodeError("not an HTTP/1 status line");
    }
    const std::string_view code = line.substr(9, 3);
    if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (line.size() > 12 && line[12] != ' ')) {
        throw DecodeError("malformed HTTP status code");
    }
    head.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    if (head.status < 100 || head.status > 599) throw DecodeError("HTTP status out of range");
    head.reason = line.size() > 13 ? line.substr(13) : std::string_view();
}

std::size_t parse_content_length(std::string_view value)
{
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        throw DecodeError("malformed Content-Length");
    }
    if (length > MAX_HTTP_RESPONSE_SIZE) throw DecodeError("HTTP body too large");
    return length;
}

void read_header_line(std::string_view line, Head& head)
{
    if (line.front() == ' ' || line.front() == '\t') throw DecodeError("folded HTTP header line");
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon), is_token_char)) {
        throw DecodeError("malformed HTTP header line");
    }
    const std::string name = text::ascii_lower(line.substr(0, colon));
    const std::string_view value = trimmed_ows(line.substr(colon + 1));
    if (name == "content-type") {
        if (head.content_type.empty()) head.content_type = value;
    } else if (name == "content-length") {
        const std::size_t length = parse_content_length(value);
        if (head.content_length && *head.content_length != length) throw DecodeError("conflicting Content-Length");
        head.content_length = length;
    } else if (name == "transfer-encoding") {
        const std::string coding = text::ascii_lower(value);
        if (coding == "chunked") {
            head.chunked = true;
        } else if (coding != "identity") {
            throw DecodeError("unsupported HTTP transfer coding");
        }
    }
}

std::optional<Head> read_head(std::string_view all, std::size_t start, bool connection_closed)
{
    Head head;
    std::size_t cursor = start;
    bool first = true;
    while (true) {
        const std::optional<std::string_view> line = next_line(all, cursor);
        if (!line) {
            if (all.size() - start > MAX_HTTP_HEADER_SIZE) throw DecodeError("HTTP headers too large");
            if (connection_closed) throw DecodeError("connection closed within the HTTP headers");
            return std::nullopt;
        }
        if (cursor - start > MAX_HTTP_HEADER_SIZE) throw DecodeError("HTTP headers too large");
        if (first) {
            read_status_line(*line, head);
            first = false;
        } else if (line->empty()) {
            head.body_start = cursor;
            return head;
        } else {
            read_header_line(*line, head);
        }
    }
}

// Nothing while the chunks are incomplete.
std::optional<std::vector<std::byte>> read_chunked(std::string_view all, std::size_t cursor)
{
    std::vector<std::byte> body;
    while (true) {
        const std::optional<std::string_view> size_line = next_line(all, cursor);
        if (!size_line) return std::nullopt;
        const std::string_view digits = trimmed_ows(size_line->substr(0, size_line->find(';')));
        std::size_t size = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
        if (digits.empty() || end != digits.data() + digits.size() || digits.front() == '+' || digits.front() == '-') {
            throw DecodeError("malformed chunk size");
        }
        if (error != std::errc() || size > MAX_HTTP_RESPONSE_SIZE - body.size()) throw DecodeError("HTTP body too large");
        if (size == 0) {
            // Trailer fields, read and not kept, up to the empty line.
            while (true) {
                const std::optional<std::string_view> trailer = next_line(all, cursor);
                if (!trailer) return std::nullopt;
                if (trailer->empty()) return body;
            }
        }
        if (all.size() - cursor < size) return std::nullopt;
        const auto data = std::as_bytes(std::span(all.data() + cursor, size));
        body.insert(body.end(), data.begin(), data.end());
        cursor += size;
        const std::optional<std::string_view> rest = next_line(all, cursor);
        if (!rest) {
            if (all.size() - cursor > 1 || (all.size() > cursor && all[cursor] != '\r')) throw DecodeError("chunk without its line end");
            return std::nullopt;
        }
        if (!rest->empty()) throw DecodeError("chunk longer than its size");
    }
}

std::vector<std::byte> bytes_of(std::string_view s)
{
    const auto bytes = std::as_bytes(std::span(s.data(), s.size()));
    return {bytes.begin(), bytes.end()};
}

}  // namespace

std::string encode_http_post(std::string_view host_header, std::string_view path, std::string_view content_type,
                             std::span<const std::byte> body)
{
    if (has_control(host_header) || has_control(content_type) || has_control(path) || path.empty() ||
        path.find(' ') != std::string_view::npos) {
        throw std::invalid_argument("HTTP request texts must be single tokens without control characters");
    }
    std::string request;
    request.reserve(200 + body.size());
    request.append("POST ").append(path).append(" HTTP/1.1\r\n");
    request.append("Host: ").append(host_header).append("\r\n");
    request.append("Content-Type: ").append(content_type).append("\r\n");
    request.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
    request.append("Connection: close\r\n\r\n");
    request.append(reinterpret_cast<const char*>(body.data()), body.size());
    return request;
}

std::optional<HttpResponse> try_decode_http_response(std::span<const std::byte> received, bool connection_closed)
{
    if (received.size() > MAX_HTTP_RESPONSE_SIZE) throw DecodeError("HTTP response too large");
    const std::string_view all(reinterpret_cast<const char*>(received.data()), received.size());

    // Interim answers (100 Continue and the like) come before the one that counts.
    std::optional<Head> head = read_head(all, 0, connection_closed);
    while (head && head->status < 200) head = read_head(all, head->body_start, connection_closed);
    if (!head) return std::nullopt;

    HttpResponse response{head->status, std::move(head->reason), std::move(head->content_type), {}};
    const std::string_view rest = all.substr(head->body_start);
    if (response.status == 204 || response.status == 304) return response;
    if (head->chunked) {
        std::optional<std::vector<std::byte>> body = read_chunked(all, head->body_start);
        if (!body) {
            if (connection_closed) throw DecodeError("connection closed within the chunked body");
            return std::nullopt;
        }
        response.body = std::move(*body);
    } else if (head->content_length) {
        if (rest.size() < *head->content_length) {
            if (connection_closed) throw DecodeError("connection closed before the whole body came");
            return std::nullopt;
        }
        response.body = bytes_of(rest.substr(0, *head->content_length));
    } else {
        if (!connection_closed) return std::nullopt;
        response.body = bytes_of(rest);
    }
    return response;
}

}  // namespace identify
