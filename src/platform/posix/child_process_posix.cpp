#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/platform.h"
#include "platform/posix/fd.h"

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long output is still collected after the child has gone, for a descendant that keeps a pipe.
constexpr auto DRAIN_GRACE = std::chrono::milliseconds(500);

struct Pipe {
    Fd read_end;
    Fd write_end;
};

Pipe make_pipe()
{
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
    return {Fd(fds[0]), Fd(fds[1])};
}

class SpawnAttributes {
public:
    SpawnAttributes()
    {
        posix_spawnattr_init(&attr_);
        posix_spawn_file_actions_init(&actions_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes()
    {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    posix_spawnattr_t* attr() { return &attr_; }
    posix_spawn_file_actions_t* actions() { return &actions_; }

private:
    posix_spawnattr_t attr_{};
    posix_spawn_file_actions_t actions_{};
};

// Reaps the child on every way out, after ending whatever is left of its process group.
class ChildGroup {
public:
    explicit ChildGroup(pid_t pid) : pid_(pid) {}
    ChildGroup(const ChildGroup&) = delete;
    ChildGroup& operator=(const ChildGroup&) = delete;
    ~ChildGroup()
    {
        if (!reaped_) {
            end_group();
            reap();
        }
    }

    // Whether the child has ended, without reaping it: while it is an unreaped zombie its process
    // group id cannot be reused, so ending the group stays safe.
    bool has_exited() const
    {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
        return info.si_pid == pid_;
    }

    void end_group() const { ::kill(-pid_, SIGKILL); }

    int reap()
    {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return -1;
    }

private:
    pid_t pid_;
    bool reaped_ = false;
};

// Reads whatever is ready on the open pipes, waiting at most `wait`. A pipe at its end is closed.
void read_ready(std::array<Fd*, 2> fds, std::array<std::string*, 2> sinks, std::chrono::milliseconds wait)
{
    std::array<pollfd, 2> polls{};
    nfds_t count = 0;
    std::array<int, 2> which{};
    for (int i = 0; i < 2; ++i) {
        if (fds[i]->get() < 0) continue;
        polls[count] = {fds[i]->get(), POLLIN, 0};
        which[count] = i;
        ++count;
    }
    if (count == 0) {
        std::this_thread::sleep_for(wait);
        return;
    }
    if (::poll(polls.data(), count, static_cast<int>(wait.count())) <= 0) return;
    std::array<char, 65536> buffer{};
    for (nfds_t k = 0; k < count; ++k) {
        if (polls[k].revents == 0) continue;
        const int i = which[k];
        const ssize_t n = ::read(fds[i]->get(), buffer.data(), buffer.size());
        if (n > 0) sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) fds[i]->reset();
    }
}

}  // namespace

ChildOutput run_child(const std::vector<std::string>& args, std::chrono::milliseconds timeout)
{
    if (args.empty()) throw std::invalid_argument("run_child: empty argument vector");
    Pipe out = make_pipe();
    Pipe err = make_pipe();

    SpawnAttributes spawn;
    posix_spawnattr_setflags(spawn.attr(), POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(spawn.attr(), 0);
    posix_spawn_file_actions_addopen(spawn.actions(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(spawn.actions(), out.write_end.get(), 1);
    posix_spawn_file_actions_adddup2(spawn.actions(), err.write_end.get(), 2);

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], spawn.actions(), spawn.attr(), argv.data(), environ);
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "Cannot start " + args[0]);
    ChildGroup child(pid);
    out.write_end.reset();
    err.write_end.reset();

    ChildOutput result;
    const std::array<Fd*, 2> fds{&out.read_end, &err.read_end};
    const std::array<std::string*, 2> sinks{&result.stdout_bytes, &result.stderr_bytes};
    const auto deadline = Clock::now() + timeout;
    constexpr auto SLICE = std::chrono::milliseconds(20);

    while (!child.has_exited()) {
        if (Clock::now() >= deadline) {
            child.end_group();
            child.reap();
            throw ChildTimedOut{};
        }
        read_ready(fds, sinks, SLICE);
    }
    const auto drain_until = Clock::now() + DRAIN_GRACE;
    while ((out.read_end.get() >= 0 || err.read_end.get() >= 0) && Clock::now() < drain_until) {
        read_ready(fds, sinks, SLICE);
    }
    child.end_group();
    result.exit_code = child.reap();
    return result;
}

}  // namespace platform
