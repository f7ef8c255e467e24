// A stand-in child for the runner tests: runs the steps named on its command line in order.
//   out TEXT | err TEXT        write TEXT (no line end added) to stdout / stderr
//   flood-out N | flood-err N  write N bytes of text to stdout / stderr
//   sleep MS                   wait MS milliseconds
//   grandchild N STEP...       start a copy of this program running the next N arguments as its
//                              steps, with this program's stdout and stderr, and do not wait for it
//   touch PATH                 create an empty file
//   echo-args A...             write every later argument on its own line, then stop
//   env NAME                   write NAME's value and a line end to stdout, or "(unset)"
//   exit N                     end with exit code N
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "binary_stdio.h"
#include "spawn_grandchild.h"

namespace {

void write_all(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

void flood(std::FILE* stream, long bytes)
{
    const std::string line = std::string(63, 'x') + '\n';
    for (long left = bytes; left > 0; left -= static_cast<long>(line.size())) {
        std::fwrite(line.data(), 1, static_cast<std::size_t>(std::min<long>(left, static_cast<long>(line.size()))), stream);
    }
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv)
{
    use_binary_stdio();
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (step == "out") write_all(stdout, value());
        else if (step == "err") write_all(stderr, value());
        else if (step == "flood-out") flood(stdout, std::stol(value()));
        else if (step == "flood-err") flood(stderr, std::stol(value()));
        else if (step == "sleep") std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(value())));
        else if (step == "grandchild") {
            const int count = std::stoi(value());
            std::vector<std::string> steps(argv + i + 1, argv + std::min(argc, i + 1 + count));
            i += count;
            spawn_grandchild(argv[0], steps);
        } else if (step == "touch") {
            std::ofstream{value()};
        }
        else if (step == "env") {
            const char* found = std::getenv(value().c_str());
            write_all(stdout, std::string(found != nullptr ? found : "(unset)") + "\n");
        } else if (step == "echo-args") {
            for (++i; i < argc; ++i) write_all(stdout, std::string(argv[i]) + "\n");
            return 0;
        } else if (step == "exit") return std::stoi(value());
        else {
            write_all(stderr, "child_tool: unknown step " + step + "\n");
            return 99;
        }
    }
    return 0;
}
