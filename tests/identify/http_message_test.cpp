#include <gtest/gtest.h>

#include "identify/byte_text.h"
#include "identify/decode_error.h"
#include "identify/http_message.h"

namespace {

using identify_test::from_text;
using identify_test::to_text;

std::optional<identify::HttpResponse> decode(std::string_view received, bool closed)
{
    return identify::try_decode_http_response(from_text(received), closed);
}

TEST(HttpMessage, WritesOnePostThatClosesTheConnection)
{
    const auto body = from_text(std::string("\x01\x01\x00\x0B", 4));
    EXPECT_EQ(identify::encode_http_post("192.0.2.5:631", "/ipp/print", "application/ipp", body),
              std::string("POST /ipp/print HTTP/1.1\r\n"
                          "Host: 192.0.2.5:631\r\n"
                          "Content-Type: application/ipp\r\n"
                          "Content-Length: 4\r\n"
                          "Connection: close\r\n"
                          "\r\n") +
                  std::string("\x01\x01\x00\x0B", 4));
    // Texts that would end a header line early, or a path that would end the request line.
    const struct {
        std::string_view host, path, type;
    } refused[] = {{"h\r\nX-Evil: 1", "/", "t"}, {"h", "/ipp\nprint", "t"}, {"h", "/a b", "t"},
                   {"h", "", "t"},               {"h", "/", "t\r"},         {"h\x7f", "/", "t"}};
    for (const auto& r : refused) {
        EXPECT_THROW(identify::encode_http_post(r.host, r.path, r.type, {}), std::invalid_argument) << r.host << r.path;
    }
}

TEST(HttpMessage, HostHeaderBracketsIpv6AndDropsTheZone)
{
    const struct {
        std::string_view host;
        int port;
        std::string_view header;
    } cases[] = {
        {"192.0.2.5", 631, "192.0.2.5:631"},   {"printer-7.office", 631, "printer-7.office:631"},
        {"printer-7", 80, "printer-7"},        {"::1", 631, "[::1]:631"},
        {"fe80::1%12", 631, "[fe80::1]:631"},  {"fe80::1%eth0", 80, "[fe80::1]"},
        {"[2001:db8::1]", 631, "[2001:db8::1]:631"},
    };
    for (const auto& c : cases) EXPECT_EQ(identify::http_host_header(c.host, c.port), c.header) << c.host;
}

TEST(HttpMessage, DecodesCompleteAnswersByEachWayOfEndingTheBody)
{
    const struct {
        const char* shape;
        std::string_view received;
        bool closed;
        int status;
        std::string_view reason, content_type, body;
    } cases[] = {
        {"Content-Length", "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 5\r\n\r\nhello", false,
         200, "OK", "application/ipp", "hello"},
        {"bytes after the body are not the body", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", false, 200, "OK",
         "", "he"},
        {"chunked, extension and trailer",
         "HTTP/1.1 200 OK\r\ncontent-type:application/ipp\r\nTransfer-Encoding: Chunked\r\n\r\n"
         "3;name=value\r\nhel\r\nA\r\nlo, world!\r\n0\r\nX-Trailer: 1\r\n\r\n",
         false, 200, "OK", "application/ipp", "hello, world!"},
        {"chunked wins over Content-Length",
         "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", false, 200,
         "OK", "", "ok"},
        {"until the connection closes", "HTTP/1.0 200 OK\r\nContent-Type: application/ipp\r\n\r\nto the end", true, 200,
         "OK", "application/ipp", "to the end"},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, 200, "OK", "", "ok"},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, 200,
         "OK", "", ""},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, 204, "No Content", "", ""},
        {"bad request", "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: 11\r\n\r\nBad Request",
         false, 400, "Bad Request", "text/html", "Bad Request"},
        {"not found, body to the close", "HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n", true, 404, "Not Found",
         "", ""},
        {"no reason phrase", "HTTP/1.1 426\r\nContent-Length: 0\r\n\r\n", false, 426, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::optional<identify::HttpResponse> response = decode(c.received, c.closed);
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->reason, c.reason);
        EXPECT_EQ(response->content_type, c.content_type);
        EXPECT_EQ(to_text(response->body), c.body);
    }
}

TEST(HttpMessage, WaitsForEveryByteOfAnAnswerAndNoLonger)
{
    for (const std::string_view whole :
         {std::string_view("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"),
          std::string_view("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
          std::string_view("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")}) {
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            EXPECT_EQ(decode(whole.substr(0, cut), false), std::nullopt) << whole.substr(0, cut);
            EXPECT_THROW(decode(whole.substr(0, cut), true), identify::DecodeError) << whole.substr(0, cut);
        }
        EXPECT_NE(decode(whole, false), std::nullopt) << whole;
    }
    // Without a length the body has no end until the connection has one.
    EXPECT_EQ(decode("HTTP/1.1 200 OK\r\n\r\nmore to come", false), std::nullopt);
}

TEST(HttpMessage, RefusesWhatIsNotAnAnswerOrExceedsTheBounds)
{
    const std::string huge_header = "HTTP/1.1 200 OK\r\nX: " + std::string(identify::MAX_HTTP_HEADER_SIZE, 'a') + "\r\n\r\n";
    const std::string huge_body = "HTTP/1.1 200 OK\r\n\r\n" + std::string(identify::MAX_HTTP_RESPONSE_SIZE, 'a');
    const struct {
        const char* fault;
        std::string received;
        bool closed;
    } cases[] = {
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\n", false},
        {"status not three digits", "HTTP/1.1 20 OK\r\n\r\n", false},
        {"status out of range", "HTTP/1.1 999 What\r\n\r\n", false},
        {"header without a colon", "HTTP/1.1 200 OK\r\nBroken\r\n\r\n", false},
        {"blank before the colon", "HTTP/1.1 200 OK\r\nContent-Length : 0\r\n\r\n", false},
        {"folded header", "HTTP/1.1 200 OK\r\nX: a\r\n b\r\n\r\n", false},
        {"Content-Length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello", false},
        {"Content-Length signed", "HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello", false},
        {"two different Content-Lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 4\r\n\r\nhello", false},
        {"Content-Length beyond the bound", "HTTP/1.1 200 OK\r\nContent-Length: 262145\r\n\r\n", false},
        {"compressed transfer coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", false},
        {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false},
        {"chunk size empty", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\n", false},
        {"chunk longer than said", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhello\r\n0\r\n\r\n", false},
        {"chunk size beyond the bound", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFF\r\n", false},
        {"headers beyond the bound", huge_header, false},
        {"headers beyond the bound, no end yet", huge_header.substr(0, huge_header.size() - 4), false},
        {"answer beyond the bound", huge_body, true},
        {"body cut short by the close", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true},
        {"chunks cut short by the close", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", true},
        {"closed before any byte", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(decode(c.received, c.closed), identify::DecodeError) << c.fault;
    }
}

}  // namespace
