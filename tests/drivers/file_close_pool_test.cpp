#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "drivers/file_close_pool.h"
#include "drivers/safe_extract.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/zip_fixture.h"
#include "platform/new_file.h"
#include "text/path_text.h"

namespace {

namespace fs = std::filesystem;
using drivers::FileClosePool;
using platform::NewFile;

// Closes as a slow scanner would, and keeps count: how many files were open at most (created and
// not yet closed) and how many closes ran at once.
struct SlowCloser {
    std::chrono::milliseconds cost{2};
    std::atomic<int> open{0};
    std::atomic<int> most_open{0};
    std::atomic<int> closing{0};
    std::atomic<int> most_closing{0};
    std::atomic<int> closed{0};

    static void raise(std::atomic<int>& most, int value)
    {
        int seen = most.load();
        while (value > seen && !most.compare_exchange_weak(seen, value)) {
        }
    }
    void opened() { raise(most_open, ++open); }
    void close(NewFile& file)
    {
        raise(most_closing, ++closing);
        std::this_thread::sleep_for(cost);
        file.close();
        --closing;
        --open;
        ++closed;
    }
};

// Built by appending: GCC 12 at -O3 warns wrongly about "f" + std::to_string(i) (-Wrestrict).
std::string numbered(std::string_view stem, int i)
{
    std::string name(stem);
    name += std::to_string(i);
    return name;
}

TEST(FileClosePool, HoldsAtMostItsLimitAndClosesEverythingBeforeFinishReturns)
{
    const testing_support::ScratchFolder scratch;
    SlowCloser closer;
    constexpr int FILES = 60;
    constexpr std::size_t THREADS = 3;
    constexpr std::size_t LIMIT = 5;
    {
        FileClosePool pool(THREADS, LIMIT, [&closer](NewFile& file) { closer.close(file); });
        for (int i = 0; i < FILES; ++i) {
            std::optional<NewFile> file = NewFile::create(scratch.path() / numbered("f", i));
            ASSERT_TRUE(file);
            closer.opened();
            file->write(std::string(100, 'x'));
            pool.close_later(std::move(*file));
        }
        pool.finish();
        EXPECT_EQ(closer.closed.load(), FILES);
    }
    // One more than the limit: the file being written while the pool is full.
    EXPECT_LE(closer.most_open.load(), static_cast<int>(LIMIT) + 1);
    EXPECT_GE(closer.most_open.load(), static_cast<int>(LIMIT)) << "the writer never had to wait";
    EXPECT_LE(closer.most_closing.load(), static_cast<int>(THREADS));
    EXPECT_GE(closer.most_closing.load(), 2) << "the closes never overlapped";
    for (int i = 0; i < FILES; ++i) EXPECT_EQ(fs::file_size(scratch.path() / numbered("f", i)), 100u);
}

std::string member_name(int i) { return numbered(numbered("d64bit/sub", i % 4) + "/file", i) + ".dll"; }

// A close that fails after its writer has moved on: the extraction still ends with that file's
// error, and only after every other file was closed.
TEST(ExtractZipClosing, AFailedDeferredCloseEndsTheExtractionWithThatFilesError)
{
    const testing_support::ScratchFolder scratch;
    std::vector<testing_support::ZipFixtureMember> members;
    constexpr int FILES = 40;
    for (int i = 0; i < FILES; ++i) members.push_back({member_name(i), std::string(1000 + i, 'a' + i % 26)});
    const fs::path archive = scratch.path() / "package.zip";
    testing_support::write_zip(archive, members);

    for (const int failing : {0, FILES / 2, FILES - 1}) {
        SCOPED_TRACE(numbered("failing close of member ", failing));
        const fs::path dest = scratch.path() / numbered("dest", failing);
        const fs::path failing_file = dest / text::utf8_path(member_name(failing));
        SlowCloser closer;
        const auto close = [&](NewFile& file) {
            closer.close(file);
            if (file.path() == failing_file) {
                throw fs::filesystem_error("Cannot write the file", file.path(),
                                           std::make_error_code(std::errc::io_error));
            }
        };
        try {
            drivers::extract_zip(archive, dest, close);
            ADD_FAILURE() << "the failed close went unreported";
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(error.path1(), failing_file);
            EXPECT_EQ(error.code(), std::make_error_code(std::errc::io_error));
        }
        // Every file written was closed before the call returned.
        const auto files = std::count_if(fs::recursive_directory_iterator(dest), fs::recursive_directory_iterator(),
                                         [](const fs::directory_entry& entry) { return entry.is_regular_file(); });
        EXPECT_EQ(closer.closing.load(), 0);
        EXPECT_EQ(closer.closed.load(), files);
    }
}

TEST(ExtractZipClosing, EveryFileIsClosedAndCompleteWhenTheExtractionReturns)
{
    const testing_support::ScratchFolder scratch;
    std::vector<testing_support::ZipFixtureMember> members;
    constexpr int FILES = 50;
    for (int i = 0; i < FILES; ++i) members.push_back({member_name(i), std::string(3000 + i, 'a' + i % 26)});
    const fs::path archive = scratch.path() / "package.zip";
    testing_support::write_zip(archive, members);

    std::mutex mutex;
    std::set<fs::path> closed;
    const auto close = [&](NewFile& file) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        file.close();
        const std::scoped_lock lock(mutex);
        closed.insert(file.path());
    };
    const fs::path dest = scratch.path() / "dest";
    drivers::extract_zip(archive, dest, close);

    ASSERT_EQ(closed.size(), static_cast<std::size_t>(FILES));
    for (int i = 0; i < FILES; ++i) {
        const fs::path file = dest / text::utf8_path(member_name(i));
        EXPECT_TRUE(closed.contains(file)) << member_name(i);
        std::ifstream in(file, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, members[static_cast<std::size_t>(i)].bytes) << member_name(i);
    }
}

}  // namespace
