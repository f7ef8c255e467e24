#pragma once
// Closes the files the extraction wrote on a few threads of their own, while the extraction goes
// on writing. On Windows a real-time virus scanner checks each new file inside CloseHandle, which
// then takes milliseconds instead of microseconds; closed one after the other, a package of some
// 1,400 files waits for every scan in turn. Handed to the pool, the scans overlap with each other
// and with the writing.
//
// Shaped so for three promises: a bounded number of open files (a writer waits while the pool
// holds its limit, so the handles never pile up however slow the closes are); a failed close
// reported with its own file's path (the error is kept and thrown to the writer at its next hand-
// over and by finish()); and every file closed when finish() returns, so nothing reads a file of
// the tree before its close, and its scan, are done.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/new_file.h"

namespace drivers {

// How a written file is closed. The program's own closes it (close_now); tests and benchmarks
// pass one that makes closing slow or fail, as a scanner or a network file system does.
using FileCloser = std::function<void(platform::NewFile&)>;
void close_now(platform::NewFile& file);

class FileClosePool {
public:
    // `thread_count` threads close; at most `max_open` files wait or are being closed at a time.
    FileClosePool(std::size_t thread_count, std::size_t max_open, FileCloser closer);
    FileClosePool(const FileClosePool&) = delete;
    FileClosePool& operator=(const FileClosePool&) = delete;
    // Closes whatever is still handed over (errors then go unreported) and ends the threads.
    ~FileClosePool();

    // Takes the open file over, waiting while the pool holds `max_open` files. Throws the first
    // failure of an earlier close, so that a writer stops soon after one; the file is then closed
    // all the same.
    void close_later(platform::NewFile file);

    // Waits until every file handed over is closed; throws the first failure of a close.
    void finish();

private:
    void close_files() noexcept;
    std::exception_ptr close_one(platform::NewFile file) const noexcept;

    const std::size_t max_open_;
    const FileCloser closer_;
    std::mutex mutex_;
    std::condition_variable work_ready_;  // a file waits, or the pool ends
    std::condition_variable room_made_;   // a close ended
    std::deque<platform::NewFile> waiting_;
    std::size_t open_ = 0;  // files waiting or being closed
    bool ending_ = false;
    std::exception_ptr failure_;
    std::vector<std::jthread> threads_;  // last: they end before the state above goes
};

}  // namespace drivers
