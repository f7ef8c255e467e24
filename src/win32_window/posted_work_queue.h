#pragma once
// The window hand-off's queue: any thread adds work, the window thread takes it in order. The
// window is woken once per batch (one private message however many units wait), and once the
// window is gone the queue drops what waits and refuses what comes later.
// Portable and header-only, so its ordering and dropping are tested without a window.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace ui::win32 {

class PostedWorkQueue {
public:
    using Work = std::function<void()>;

    // `wake` asks the window thread to come and take work; it runs under the queue's lock, so it
    // must only post a message. It returns false when the request could not be made.
    explicit PostedWorkQueue(std::function<bool()> wake) : wake_(std::move(wake)) {}

    PostedWorkQueue(const PostedWorkQueue&) = delete;
    PostedWorkQueue& operator=(const PostedWorkQueue&) = delete;

    // Any thread. Returns false when the work was dropped because the queue is closed.
    bool post(Work work)
    {
        const std::lock_guard lock(mutex_);
        if (closed_) return false;
        pending_.push_back(std::move(work));
        if (!wake_requested_) wake_requested_ = wake_();
        return true;
    }

    // Window thread: the oldest waiting unit, or nothing when none waits (the next post wakes the
    // window again) or the queue is closed.
    std::optional<Work> take()
    {
        const std::lock_guard lock(mutex_);
        if (closed_ || pending_.empty()) {
            wake_requested_ = false;
            return std::nullopt;
        }
        Work work = std::move(pending_.front());
        pending_.pop_front();
        return work;
    }

    // Window thread, when the window goes: waiting work is dropped and later posts are refused.
    void close()
    {
        std::deque<Work> dropped;
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            dropped.swap(pending_);
        }
        // The closures die outside the lock: their captures' destructors may post again.
    }

private:
    std::mutex mutex_;
    std::deque<Work> pending_;
    bool closed_ = false;
    bool wake_requested_ = false;
    std::function<bool()> wake_;
};

}  // namespace ui::win32
