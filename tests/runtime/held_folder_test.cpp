// A run's private folder: made only where its path really leads, and removed through the handle
// that holds it, everything inside with it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixtures/host_links.h"
#include "fixtures/scratch_folder.h"
#include "platform/platform.h"
#include "runtime/app_folders.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScratchFolder;
using testing_support::write_file;

void make_read_only(const fs::path& path)
{
    // On Windows taking the write permission sets the read-only attribute.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

TEST(HeldFolder, RemovesTheWholeTreeReadOnlyAndDeepEntriesIncluded)
{
    const ScratchFolder scratch;
    platform::HeldFolder held = runtime::create_private_temp_dir(runtime::RUN_TEMP_PREFIX, scratch.path());
    const fs::path root = held.path();
    fs::path deep = root / "x64";
    for (char c = 'a'; c < 'f'; ++c) deep /= std::string(60, c);
    fs::create_directories(platform::long_path(deep));
    write_file(platform::long_path(deep / "qelmx64.inf"), "inf");
    write_file(root / "mx_driver.zip", "package");
    write_file(root / "HKLM.reg", "reg");
    fs::create_directories(root / "tmp" / "empty");
    make_read_only(root / "mx_driver.zip");

    EXPECT_TRUE(held.remove_tree());
    EXPECT_EQ(platform::entry_kind(root), platform::EntryKind::missing);
}

TEST(HeldFolder, WhatCannotGoIsReportedAndTheRestGoes)
{
    if (!platform::is_windows()) GTEST_SKIP() << "an open file can be deleted here";
    const ScratchFolder scratch;
    platform::HeldFolder held = runtime::create_private_temp_dir(runtime::RUN_TEMP_PREFIX, scratch.path());
    const fs::path root = held.path();
    write_file(root / "held.txt", "x");
    write_file(root / "free.txt", "x");
    {
        // The C runtime opens without delete sharing, so nobody may delete the file meanwhile.
        const std::ifstream open_file(root / "held.txt");
        EXPECT_FALSE(held.remove_tree());
    }
    EXPECT_TRUE(fs::exists(root / "held.txt"));
    EXPECT_FALSE(fs::exists(root / "free.txt"));
}

// Under Wine: a Unix link made on the host, which Wine shows as a reparse point, in the path of a
// new private folder. The folder is made where the link leads; the final path of its handle shows
// it, and it is refused and taken away again.
TEST(HeldFolder, AFolderMadeThroughALinkIsRefusedAndTakenAway)
{
    const std::optional<fs::path> links = testing_support::host_links();
    if (!links) GTEST_SKIP() << "no host links (made for the Windows run)";
    try {
        platform::create_private_directory(*links / "tree" / "link" / "made");
        ADD_FAILURE() << "made through a link";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("a link or junction is in its path"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(*links / "outside" / "d64bit" / "made"));
    EXPECT_EQ(testing_support::read_file(*links / "outside" / "d64bit" / "keep.txt"), "keep\n");
}

}  // namespace
