// installation_lock_holder SECONDS: holds the machine-wide installation lock for that long, as a
// running installation would, and says "held" once it has it. Exit status 1 when it is taken.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/installation_lock.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: installation_lock_holder SECONDS\n", stderr);
        return 2;
    }
    const auto lock = platform::InstallationLock::try_acquire();
    if (!lock) {
        std::fputs("installation_lock_holder: the lock is held by another process\n", stderr);
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(std::stoi(argv[1])));
    return 0;
}
