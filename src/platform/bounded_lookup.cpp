#include "platform/bounded_lookup.h"

#include <future>
#include <memory>
#include <thread>

namespace platform {

std::vector<SocketAddress> resolve_within(const std::string& host, int port, const HostResolver& resolve,
                                          std::chrono::milliseconds limit)
{
    auto task = std::make_shared<std::packaged_task<std::vector<SocketAddress>()>>(
        [host, port, resolve] { return resolve(host, port); });
    std::future<std::vector<SocketAddress>> result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (result.wait_for(limit) != std::future_status::ready) throw LookupTimedOut("the name look-up took too long");
    return result.get();
}

}  // namespace platform
