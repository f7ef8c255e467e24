// Times prepare_drivers on a package against `unzip -q` of the same archive, in the same run and on
// the same disk: five runs of each, alternating, each into a new folder of its own, with sync
// before the clock starts; the folders are removed only at the end. (ext4 without a journal, as on
// these machines, passes over inodes freed in the last minute, or six while their inode table is
// written to, checking them one by one on every file it creates, as long as that inode table is
// cached. Writing where trees had just been removed made that check a third of a preparation's
// time and let it grow from one invocation to the next. So the runs remove nothing until the end,
// and the kernel's caches are dropped once at the start, which ends the check for what earlier
// invocations removed.) Then the parts of one preparation on their own (the
// copy, the extraction, finding the folder and reading its INF files; of the extraction, the
// inflating alone, on the extraction's two threads with nothing written), and the peak memory of a
// preparation above what the process held before it. Linux only (sync, /proc).
//
// With --close-cost-ms N, five more pairs of preparations, alternating: one as above and one whose
// every file close first waits N ms (the extraction's closing seam, as a real-time virus scanner
// makes CloseHandle wait on Windows), and the ratio of their medians.
//
//   prepare_timing [--close-cost-ms N] <package.zip> <work folder>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/measurement.h"
#include "drivers/driver_package.h"
#include "drivers/inf_models.h"
#include "drivers/member_inflater.h"
#include "drivers/safe_extract.h"
#include "platform/new_file.h"
#include "runtime/run_log.h"

extern char** environ;

namespace {

using bench::cpu_seconds;
using bench::list;
using bench::median;
using bench::reset_peak;
using bench::seconds_of;
using bench::status_kib;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int ROUNDS = 5;

// Writes back and then drops the kernel's clean caches, so that no inode table of the last
// invocation's removed trees is still cached; then reads the package back into the cache, where
// both sides of every run find it. Needs root; says so when it cannot.
void forget_removed_files(const fs::path& package)
{
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    if (!(drop << "3" << std::flush)) {
        std::printf("note: cannot drop the kernel's caches (not root?); "
                    "files removed in the last minutes may slow both sides\n");
    }
    std::ifstream in(package, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
}

// A new, empty folder under `runs` for each run.
fs::path fresh_folder(const fs::path& runs, const std::string& name)
{
    static int count = 0;
    fs::path folder = runs / (name + "-" + std::to_string(++count));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::sync();
    return folder;
}

void run_unzip(const fs::path& archive, const fs::path& folder)
{
    std::vector<std::string> args = {"unzip", "-q", archive.native(), "-d", folder.native()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, "unzip", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start unzip");
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("unzip failed");
}

// Every member inflated and checked as the extraction does it, on as many threads, into memory.
void inflate_only(const fs::path& archive)
{
    const drivers::ZipReader first(archive);
    const std::uint64_t count = first.entry_count();
    std::atomic<std::uint64_t> next{0};
    const auto work = [&] {
        const drivers::ZipReader reader(archive);
        drivers::MemberInflater inflater(drivers::WHOLE_MEMBER_MEMORY);
        std::vector<char> buffer(256 * 1024);
        for (std::uint64_t i = next++; i < count; i = next++) {
            const drivers::ZipEntry entry = reader.entry(i);
            if (entry.is_directory()) continue;
            if (inflater.takes(entry)) {
                if (inflater.inflate(reader, entry).outcome != drivers::MemberInflater::Outcome::complete) {
                    throw std::runtime_error("damaged member " + entry.name);
                }
            } else {
                drivers::ZipMemberReader member = reader.open_member(entry);
                while (member.read(buffer) != 0) {
                }
            }
        }
    };
    std::jthread helper(work);
    work();
}

}  // namespace

int main(int argc, char** argv)
{
    std::optional<int> close_cost_ms;
    if (argc == 5 && std::string(argv[1]) == "--close-cost-ms") {
        close_cost_ms = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc != 3 || (close_cost_ms && *close_cost_ms < 0)) {
        std::fprintf(stderr, "usage: prepare_timing [--close-cost-ms N] <package.zip> <work folder>\n");
        return 2;
    }
    try {
        const fs::path package = fs::absolute(argv[1]);
        const fs::path work = fs::absolute(argv[2]);
        const fs::path runs = work / "runs";
        fs::remove_all(runs);
        fs::create_directories(runs);
        forget_removed_files(package);
        runtime::open_run_log(work / "prepare_timing.log");

        std::vector<double> prepare_times;
        std::vector<double> unzip_times;
        std::vector<double> prepare_cpu;
        std::vector<double> unzip_cpu;
        long peak_kib = 0;
        bool peak_reset_works = true;
        std::size_t models = 0;
        const auto time_prepare = [&] {
            const fs::path prepare_out = fresh_folder(runs, "prepare");
            peak_reset_works = reset_peak() && peak_reset_works;
            const long before = status_kib("VmRSS");
            const double cpu_before = cpu_seconds(RUSAGE_SELF);
            prepare_times.push_back(
                seconds_of([&] { models = drivers::prepare_drivers(prepare_out, package, "x64").models.size(); }));
            prepare_cpu.push_back(cpu_seconds(RUSAGE_SELF) - cpu_before);
            peak_kib = std::max(peak_kib, status_kib("VmHWM") - before);
        };
        const auto time_unzip = [&] {
            const fs::path unzip_out = fresh_folder(runs, "unzip");
            const double cpu_before = cpu_seconds(RUSAGE_CHILDREN);
            unzip_times.push_back(seconds_of([&] { run_unzip(package, unzip_out); }));
            unzip_cpu.push_back(cpu_seconds(RUSAGE_CHILDREN) - cpu_before);
        };
        for (int round = 0; round < ROUNDS; ++round) {
            // Alternating the order spreads whatever the first run of a round pays over both.
            if (round % 2 == 0) {
                time_prepare();
                time_unzip();
            } else {
                time_unzip();
                time_prepare();
            }
        }

        // Where a preparation's time goes: the copy and the extraction on their own.
        std::vector<double> copy_times;
        std::vector<double> extract_times;
        std::vector<double> inflate_times;
        std::vector<double> model_times;
        for (int round = 0; round < ROUNDS; ++round) {
            const fs::path prepare_out = fresh_folder(runs, "parts");
            copy_times.push_back(seconds_of([&] { fs::copy_file(package, prepare_out / "mx_driver.zip"); }));
            ::sync();
            inflate_times.push_back(seconds_of([&] { inflate_only(prepare_out / "mx_driver.zip"); }));
            extract_times.push_back(
                seconds_of([&] { drivers::extract_zip(prepare_out / "mx_driver.zip", prepare_out); }));
            model_times.push_back(seconds_of([&] {
                const auto folder = drivers::find_driver_directory(prepare_out, "d64bit");
                if (!folder) throw std::runtime_error("no d64bit folder in the package");
                for (const fs::directory_entry& entry : fs::directory_iterator(*folder)) {
                    if (entry.path().extension() == ".inf") drivers::parse_inf_for_model_lines(entry.path());
                }
            }));
        }
        // The same preparation with a cost on every close, beside one without.
        std::vector<double> plain_times;
        std::vector<double> costly_times;
        if (close_cost_ms) {
            const auto costly_close = [cost = std::chrono::milliseconds(*close_cost_ms)](platform::NewFile& file) {
                std::this_thread::sleep_for(cost);
                file.close();
            };
            const auto time_with = [&](std::vector<double>& times, const drivers::FileCloser& closer) {
                const fs::path prepare_out = fresh_folder(runs, "closing");
                times.push_back(
                    seconds_of([&] { drivers::prepare_drivers(prepare_out, package, "x64", closer); }));
            };
            for (int round = 0; round < ROUNDS; ++round) {
                if (round % 2 == 0) {
                    time_with(plain_times, drivers::close_now);
                    time_with(costly_times, costly_close);
                } else {
                    time_with(costly_times, costly_close);
                    time_with(plain_times, drivers::close_now);
                }
            }
        }
        fs::remove_all(runs);

        const double prepare_median = median(prepare_times);
        const double unzip_median = median(unzip_times);
        std::printf("package: %s (%.1f MiB), %zu models found for x64\n", package.c_str(),
                    static_cast<double>(fs::file_size(package)) / (1 << 20), models);
        std::printf("prepare_drivers runs (s): %s\n", list(prepare_times).c_str());
        std::printf("unzip -q runs (s):        %s\n", list(unzip_times).c_str());
        std::printf("  of which copy (s):      %s, median %.3f\n", list(copy_times).c_str(), median(copy_times));
        std::printf("  of which extract (s):   %s, median %.3f\n", list(extract_times).c_str(), median(extract_times));
        std::printf("    of which inflate (s): %s, median %.3f; the rest, about %.3f, is writing\n",
                    list(inflate_times).c_str(), median(inflate_times), median(extract_times) - median(inflate_times));
        std::printf("  of which models (s):    %s, median %.3f\n", list(model_times).c_str(), median(model_times));
        std::printf("CPU time (user+system, all threads) median: prepare_drivers %.3f s, unzip %.3f s, ratio %.2f\n",
                    median(prepare_cpu), median(unzip_cpu), median(prepare_cpu) / median(unzip_cpu));
        std::printf("prepare_drivers median: %.3f s\n", prepare_median);
        std::printf("unzip -q median:        %.3f s\n", unzip_median);
        std::printf("peak memory of prepare_drivers above baseline: %.1f MiB%s\n", static_cast<double>(peak_kib) / 1024,
                    peak_reset_works ? "" : " (peak not resettable: first run's peak)");
        if (close_cost_ms) {
            std::printf("prepare_drivers runs, no close cost (s):     %s, median %.3f\n", list(plain_times).c_str(),
                        median(plain_times));
            std::printf("prepare_drivers runs, %d ms per close (s):    %s, median %.3f\n", *close_cost_ms,
                        list(costly_times).c_str(), median(costly_times));
            std::printf("close-cost ratio (%d ms per close / none): %.2f\n", *close_cost_ms,
                        median(costly_times) / median(plain_times));
        }
        std::printf("prepare/unzip ratio: %.2f\n", prepare_median / unzip_median);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "prepare_timing: %s\n", error.what());
        return 1;
    }
}
