#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixtures/host_links.h"
#include "fixtures/scratch_folder.h"
#include "platform/platform.h"
#include "runtime/folder_removal.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScratchFolder;
using testing_support::write_file;

// A link to a folder, made where the system lets us; Wine's CreateSymbolicLinkW reports success
// and makes nothing, so there the caller skips.
bool made_folder_link(const fs::path& target, const fs::path& link)
{
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    return !error && platform::is_link_or_junction(link);
}

TEST(FolderRemoval, RemovesALinkToAFolderWithoutEnteringIt)
{
    const ScratchFolder outside;
    write_file(outside.path() / "keep.txt", "keep");
    const ScratchFolder scratch;
    const fs::path tree = scratch.path() / "tree";
    fs::create_directories(tree / "sub");
    if (!made_folder_link(outside.path(), tree / "sub" / "link"))
        GTEST_SKIP() << "no folder link can be made here (Wine makes none)";

    EXPECT_TRUE(platform::is_link_or_junction(tree / "sub" / "link"));
    EXPECT_FALSE(platform::is_link_or_junction(tree / "sub"));
    EXPECT_TRUE(runtime::remove_folder_tree(tree));
    EXPECT_EQ(platform::entry_kind(tree), platform::EntryKind::missing);
    EXPECT_EQ(testing_support::read_file(outside.path() / "keep.txt"), "keep");
}

// Under Wine: Unix links made on the host, which Wine shows as reparse points.
TEST(FolderRemoval, AReparsePointMadeOnTheHostIsNotEntered)
{
    const std::optional<fs::path> links = testing_support::host_links();
    if (!links) GTEST_SKIP() << "no host links (made for the Windows run)";
    const fs::path tree = *links / "tree";
    ASSERT_TRUE(platform::is_link_or_junction(tree / "link"));

    const bool all_gone = runtime::remove_folder_tree(tree);

    EXPECT_EQ(testing_support::read_file(*links / "outside" / "d64bit" / "keep.txt"), "keep\n");
    EXPECT_FALSE(fs::exists(tree / "sub"));
    // Windows removes a junction as the link itself; Wine refuses to remove a Unix link.
    if (all_gone) {
        EXPECT_EQ(platform::entry_kind(tree), platform::EntryKind::missing);
    }
}

TEST(FolderRemoval, ALinkGivenAsTheFolderIsRemovedItself)
{
    const ScratchFolder outside;
    write_file(outside.path() / "keep.txt", "keep");
    const ScratchFolder scratch;
    if (!made_folder_link(outside.path(), scratch.path() / "link"))
        GTEST_SKIP() << "no folder link can be made here (Wine makes none)";

    EXPECT_TRUE(runtime::remove_folder_tree(scratch.path() / "link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.path() / "link")));
    EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
}

TEST(FolderRemoval, ReadOnlyFilesAndFoldersGoToo)
{
    const ScratchFolder scratch;
    const fs::path tree = scratch.path() / "tree";
    fs::create_directories(tree / "ro_folder");
    write_file(tree / "mx_driver.zip", "package");
    write_file(tree / "ro_folder" / "file.inf", "inf");
    // On Windows taking the write permission sets the read-only attribute.
    const auto read_only = [](const fs::path& p) { fs::permissions(p, fs::perms::all & ~fs::perms::owner_write & ~fs::perms::group_write & ~fs::perms::others_write); };
    read_only(tree / "mx_driver.zip");
    read_only(tree / "ro_folder" / "file.inf");

    EXPECT_TRUE(runtime::remove_folder_tree(tree));
    EXPECT_FALSE(fs::exists(tree));
}

// A package's member paths can take the tree past 260 characters, where the C runtime's listing
// stops on Windows.
TEST(FolderRemoval, RemovesATreeDeeperThanTheUsualPathLimit)
{
    const ScratchFolder scratch;
    const fs::path tree = scratch.path() / "tree";
    fs::path deep = tree;
    for (char c = 'a'; c < 'f'; ++c) deep /= std::string(60, c);
    fs::create_directories(deep);
    write_file(deep / "qelmx64.inf", "inf");
    ASSERT_GT(deep.native().size(), 300u);
    ASSERT_EQ(platform::entry_kind(deep / "qelmx64.inf"), platform::EntryKind::file);

    EXPECT_TRUE(runtime::remove_folder_tree(tree));
    EXPECT_EQ(platform::entry_kind(tree), platform::EntryKind::missing);
}

TEST(FolderRemoval, ReportsWhatStaysBehind)
{
    if (!platform::is_windows()) GTEST_SKIP() << "an open file can be deleted here";
    const ScratchFolder scratch;
    const fs::path tree = scratch.path() / "tree";
    fs::create_directories(tree);
    write_file(tree / "held.txt", "x");
    write_file(tree / "free.txt", "x");
    {
        // The C runtime opens without delete sharing, so Windows refuses to delete the file.
        const std::ifstream held(tree / "held.txt");
        EXPECT_FALSE(runtime::remove_folder_tree(tree));
    }
    EXPECT_TRUE(fs::exists(tree / "held.txt"));
    EXPECT_FALSE(fs::exists(tree / "free.txt"));
    EXPECT_TRUE(runtime::remove_folder_tree(tree));
}

}  // namespace
