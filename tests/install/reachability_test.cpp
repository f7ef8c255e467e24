// Only loopback addresses and literals reach the system: a failing look-up is an injected resolver.
#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/captured_log.h"
#include "fixtures/loopback_port.h"
#include "install/reachability.h"

namespace {

using namespace std::chrono_literals;
using install::check_reachability;
using install::HostResolver;
using install::Reachability;
using testing_support::CapturedLog;
using testing_support::LoopbackPort;

std::string ms(std::chrono::milliseconds duration) { return std::to_string(duration.count()) + " ms"; }

// A resolver that gives these addresses whatever it is asked.
HostResolver giving(std::vector<platform::SocketAddress> addresses)
{
    return [addresses](const std::string&, int) { return addresses; };
}

platform::SocketAddress labelled(platform::SocketAddress address, std::string text)
{
    address.text = std::move(text);
    return address;
}

std::vector<std::string> lines_starting(const std::vector<std::string>& lines, std::string_view prefix)
{
    std::vector<std::string> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [prefix](const std::string& line) { return line.starts_with(prefix); });
    return found;
}

TEST(Reachability, TheProtocolNamesThePort)
{
    EXPECT_EQ(install::printer_port_number("RAW"), 9100);
    EXPECT_EQ(install::printer_port_number("LPR"), 515);
    EXPECT_EQ(install::printer_port_number(""), 515);
}

TEST(Reachability, AListeningPrinterAnswers)
{
    const CapturedLog log;
    const LoopbackPort printer(LoopbackPort::State::listening);
    const Reachability check = check_reachability("127.0.0.1", printer.port());
    EXPECT_TRUE(check.answered);
    EXPECT_EQ(check.reason, "");
    EXPECT_EQ(check.address, "127.0.0.1");
    EXPECT_LT(check.duration, install::REACHABILITY_TIMEOUT);

    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(lines_starting(lines, "DEBUG: Reachability check: 127.0.0.1 port ").size(), 1u);
    EXPECT_EQ(lines.back(), "INFO: Reachability check: 127.0.0.1 answered on port " + std::to_string(printer.port()) +
                                " at 127.0.0.1 in " + ms(check.duration) + ".");
}

TEST(Reachability, AClosedPortIsRefused)
{
    const CapturedLog log;
    const LoopbackPort printer(LoopbackPort::State::closed);
    const Reachability check = check_reachability("127.0.0.1", printer.port());
    EXPECT_FALSE(check.answered);
    EXPECT_EQ(check.reason, "connection refused");
    EXPECT_EQ(check.address, "127.0.0.1");
    EXPECT_EQ(log.lines().back(), "WARNING: Reachability check: 127.0.0.1 did not answer on port " +
                                      std::to_string(printer.port()) + " (connection refused); " + ms(check.duration) +
                                      ".");
}

TEST(Reachability, ANameWithoutAddressesIsNotResolved)
{
    struct Case {
        const char* what;
        HostResolver resolve;
        const char* reason;
    };
    const Case cases[] = {
        {"not found", [](const std::string& host, int) -> std::vector<platform::SocketAddress> {
             throw platform::HostNotFound(host + ": Name or service not known");
         },
         "the name could not be resolved"},
        {"no address", giving({}), "the name could not be resolved"},
        {"other failure", [](const std::string&, int) -> std::vector<platform::SocketAddress> {
             throw std::runtime_error("Temporary failure in name resolution");
         },
         "Temporary failure in name resolution"},
    };
    for (const Case& c : cases) {
        const CapturedLog log;
        const Reachability check = check_reachability("printer.invalid", 515, c.resolve);
        EXPECT_FALSE(check.answered) << c.what;
        EXPECT_EQ(check.reason, c.reason) << c.what;
        EXPECT_EQ(check.address, "") << c.what;
        EXPECT_EQ(log.lines().back(), "WARNING: Reachability check: printer.invalid did not answer on port 515 (" +
                                          std::string(c.reason) + "); " + ms(check.duration) + ".")
            << c.what;
    }
}

TEST(Reachability, TheFirstAddressThatAnswersWins)
{
    const LoopbackPort printer(LoopbackPort::State::listening);
    const LoopbackPort closed(LoopbackPort::State::closed);
    const CapturedLog log;
    const Reachability check = check_reachability(
        "printer.example", 515,
        giving({labelled(closed.address(), "first"), labelled(printer.address(), "second"),
                labelled(closed.address(), "third")}));
    EXPECT_TRUE(check.answered);
    EXPECT_EQ(check.reason, "");
    EXPECT_EQ(check.address, "second");
    // The third is never tried.
    const std::vector<std::string> attempts = lines_starting(log.lines(), "DEBUG: Reachability check: ");
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_TRUE(attempts[0].starts_with("DEBUG: Reachability check: first port 515: connection refused (")) << attempts[0];
    EXPECT_TRUE(attempts[1].starts_with("DEBUG: Reachability check: second port 515: connected (")) << attempts[1];
}

TEST(Reachability, WhenNoneAnswersTheFirstAddressGivesTheReason)
{
    const LoopbackPort closed(LoopbackPort::State::closed);
    const platform::SocketAddress malformed{{}, "malformed"};
    const platform::SocketAddress refused = labelled(closed.address(), "refused");
    struct Case {
        std::vector<platform::SocketAddress> addresses;
        std::string reason;
        std::string last;
    };
    const Case cases[] = {
        {{refused, malformed}, "connection refused", "malformed"},
        {{malformed, refused}, "not an IPv4 or IPv6 socket address", "refused"},
    };
    for (const Case& c : cases) {
        const CapturedLog log;
        const Reachability check = check_reachability("printer.example", 515, giving(c.addresses));
        EXPECT_FALSE(check.answered);
        EXPECT_EQ(check.reason, c.reason);
        EXPECT_EQ(check.address, c.last);
        EXPECT_EQ(lines_starting(log.lines(), "DEBUG: Reachability check: ").size(), 2u);
    }
}

TEST(Reachability, TheReasonNamesTheLimitOfAnAddressThatStaysSilent)
{
    // A listener that nobody accepts from, with its queue full, leaves further attempts unanswered.
    const LoopbackPort printer(LoopbackPort::State::listening, testing_support::LoopbackFamily::ipv4, 0);
    if (!testing_support::fill_queue(printer, 250ms))
        GTEST_SKIP() << "this system refuses connections beyond a full queue instead of leaving them unanswered";

    struct Case {
        std::chrono::milliseconds limit;
        const char* reason;
    };
    for (const Case& c : {Case{250ms, "no answer within 250 ms"}, Case{1s, "no answer within 1 s"}}) {
        const Reachability check = check_reachability("127.0.0.1", printer.port(), platform::resolve_tcp, c.limit);
        EXPECT_FALSE(check.answered);
        EXPECT_EQ(check.reason, c.reason);
        EXPECT_GE(check.duration, c.limit);
    }
}

// A resolver that takes longer than the look-up limit: the check says so once the limit has passed
// and does not wait for the resolver.
TEST(Reachability, ASlowLookUpEndsAtItsLimit)
{
    const CapturedLog log;
    const HostResolver slow = [](const std::string&, int) -> std::vector<platform::SocketAddress> {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return {};
    };
    const Reachability check =
        check_reachability("printer.example", 515, slow, std::chrono::milliseconds(100), std::chrono::milliseconds(200));
    EXPECT_FALSE(check.answered);
    EXPECT_EQ(check.reason, "the name look-up took longer than 200 ms");
    EXPECT_GE(check.duration, std::chrono::milliseconds(200));
    EXPECT_LT(check.duration, std::chrono::seconds(2));
}

// The system's answers that have words of their own, instead of an error number.
TEST(Reachability, UnreachableNetworkAndHostAreSaidInWords)
{
    using platform::ConnectStatus;
    const std::chrono::milliseconds limit = std::chrono::seconds(3);
    EXPECT_EQ(install::connect_reason({ConnectStatus::network_unreachable, {}}, limit), "the network is unreachable");
    EXPECT_EQ(install::connect_reason({ConnectStatus::host_unreachable, {}}, limit), "the host is unreachable");
    EXPECT_EQ(install::connect_reason({ConnectStatus::timed_out, {}}, limit), "no answer within 3 s");
    EXPECT_EQ(install::connect_reason({ConnectStatus::failed, "Windows error 10049"}, limit), "Windows error 10049");
}

}  // namespace
