/*
 * Exercises a work queue through a fake window whose wake callback only counts, so nothing runs
 * until a test drains the queue itself. Posting stores a closure and may call the callback;
 * draining takes closures one at a time and runs them on the test's own thread. Closing ends this:
 * waiting closures are destroyed unrun and later posts return false.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "win32_window/posted_work_queue.h"

namespace {

using ui::win32::PostedWorkQueue;

// Stands in for the window: counts wake-up requests and runs what it takes.
struct Window {
    int wakes = 0;
    bool wake_succeeds = true;
    // The callback captures this, so a Window must stay where it was built; a copy would still
    // count on the original.
    PostedWorkQueue queue{[this] {
        ++wakes;
        return wake_succeeds;
    }};

    int run_all()
    {
        int ran = 0;
        // The queue is asked again after each closure, so work posted by running work is also run
        // and counted.
        while (auto work = queue.take()) {
            (*work)();
            ++ran;
        }
        return ran;
    }
};

TEST(PostedWorkQueue, RunsWorkInOrderAndWakesOncePerBatch)
{
    Window window;
    std::vector<std::string> ran;
    window.queue.post([&] { ran.push_back("first"); });
    window.queue.post([&] { ran.push_back("second"); });
    EXPECT_EQ(window.wakes, 1);

    // Work posted by running work joins the same batch, behind what was already waiting.
    window.queue.post([&] {
        ran.push_back("third");
        window.queue.post([&] { ran.push_back("posted by third"); });
    });
    EXPECT_EQ(window.run_all(), 4);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third", "posted by third"}));
    EXPECT_EQ(window.wakes, 1);

    // Once the queue ran dry, the next post wakes the window again.
    window.queue.post([] {});
    EXPECT_EQ(window.wakes, 2);
}

TEST(PostedWorkQueue, FailedWakeIsRetriedByTheNextPost)
{
    Window window;
    window.wake_succeeds = false;
    window.queue.post([] {});
    window.wake_succeeds = true;
    // The first post's wake failed but its closure stayed queued, so this post wakes again (2
    // wakes) and both closures run.
    window.queue.post([] {});
    EXPECT_EQ(window.wakes, 2);
    EXPECT_EQ(window.run_all(), 2);
}

TEST(PostedWorkQueue, WorkIsDroppedOnceTheWindowIsGone)
{
    Window window;
    auto waiting = std::make_shared<int>(0);
    bool ran = false;
    EXPECT_TRUE(window.queue.post([waiting, &ran] { ran = true; }));

    window.queue.close();
    EXPECT_EQ(waiting.use_count(), 1) << "the waiting closure is released at close";
    EXPECT_FALSE(window.queue.post([&ran] { ran = true; }));
    EXPECT_EQ(window.run_all(), 0);
    EXPECT_FALSE(ran);
}

// A closure dropped at close may post from its destructor; that must neither deadlock nor run.
TEST(PostedWorkQueue, ClosureDestroyedAtClosePostsWithoutDeadlock)
{
    Window window;
    struct PostsWhenDestroyed {
        PostedWorkQueue* queue;
        bool* accepted;
        ~PostsWhenDestroyed()
        {
            if (queue != nullptr) *accepted = queue->post([] {});
        }
    };
    bool accepted = true;
    // make_shared copies the temporary, whose own destructor posts an empty closure here while the
    // queue is still open.
    auto guard = std::make_shared<PostsWhenDestroyed>(PostsWhenDestroyed{&window.queue, &accepted});
    window.queue.post([guard] {});
    // Leaves the queued closure as the last owner, so the destructor runs inside close().
    guard.reset();
    window.queue.close();
    EXPECT_FALSE(accepted);
}

TEST(PostedWorkQueue, PostsFromManyThreadsKeepEachThreadsOrder)
{
    Window window;
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 500;
    std::vector<std::vector<int>> seen(THREADS);
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t) {
        workers.emplace_back([&, t] {
            // t and i are captured by value because the closure may run after the loop has moved
            // on.
            for (int i = 0; i < PER_THREAD; ++i) window.queue.post([&seen, t, i] { seen[static_cast<std::size_t>(t)].push_back(i); });
        });
    }
    // Closures run only on this thread, so seen needs no lock. A drain may return 0 while workers
    // are still posting, hence the loop until 2000 have run.
    int ran = 0;
    while (ran < THREADS * PER_THREAD) ran += window.run_all();
    for (std::thread& worker : workers) worker.join();

    for (const std::vector<int>& one : seen) {
        ASSERT_EQ(one.size(), static_cast<std::size_t>(PER_THREAD));
        for (int i = 0; i < PER_THREAD; ++i) EXPECT_EQ(one[static_cast<std::size_t>(i)], i);
    }
}

}  // namespace
