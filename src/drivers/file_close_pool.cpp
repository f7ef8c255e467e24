// The closing threads and their bounded queue: one lock, two conditions (work waits; room was made),
// and the first failure kept for the writer. Why it is shaped so is in file_close_pool.h.
#include "drivers/file_close_pool.h"

#include <utility>

namespace drivers {

void close_now(platform::NewFile& file)
{
    file.close();
}

FileClosePool::FileClosePool(std::size_t thread_count, std::size_t max_open, FileCloser closer)
    : max_open_(max_open), closer_(std::move(closer))
{
    threads_.reserve(thread_count);
    for (std::size_t i = 0; i < thread_count; ++i) threads_.emplace_back([this] { close_files(); });
}

FileClosePool::~FileClosePool()
{
    {
        const std::scoped_lock lock(mutex_);
        ending_ = true;
    }
    work_ready_.notify_all();
    threads_.clear();  // joins; the threads close what still waits before they end
}

void FileClosePool::close_later(platform::NewFile file)
{
    std::exception_ptr failure;
    {
        std::unique_lock lock(mutex_);
        room_made_.wait(lock, [this] { return open_ < max_open_; });
        ++open_;
        waiting_.push_back(std::move(file));
        failure = failure_;
    }
    work_ready_.notify_one();
    if (failure) std::rethrow_exception(failure);
}

void FileClosePool::finish()
{
    std::unique_lock lock(mutex_);
    room_made_.wait(lock, [this] { return open_ == 0; });
    if (failure_) std::rethrow_exception(failure_);
}

// Takes the file by value, so that a closer that failed before it closed leaves the file to be
// closed here, on the pool's thread, like the others.
std::exception_ptr FileClosePool::close_one(platform::NewFile file) const noexcept
{
    try {
        closer_(file);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

void FileClosePool::close_files() noexcept
{
    std::unique_lock lock(mutex_);
    for (;;) {
        work_ready_.wait(lock, [this] { return !waiting_.empty() || ending_; });
        if (waiting_.empty()) return;
        platform::NewFile file = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        std::exception_ptr failure = close_one(std::move(file));
        lock.lock();
        if (failure && !failure_) failure_ = std::move(failure);
        --open_;
        room_made_.notify_all();
    }
}

}  // namespace drivers
