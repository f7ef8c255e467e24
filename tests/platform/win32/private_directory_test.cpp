#include <windows.h>

#include <aclapi.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/local_memory.h"
#include "platform/win32/private_folder_descriptor.h"

namespace {

namespace fs = std::filesystem;
using platform::win32::LocalMemory;

// Debian's Wine keeps no access lists on files: it turns a new folder's list into Unix mode bits
// and reads back a list made from those (SYSTEM, the owner, and Everyone if the world may read).
bool access_lists_are_emulated()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct Entry {
    BYTE type;
    BYTE inheritance;
    ACCESS_MASK mask;
    std::string holder;
};

std::string holder_name(PSID sid, PSID owner)
{
    if (::IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) return "BA";
    if (::IsWellKnownSid(sid, WinLocalSystemSid)) return "SY";
    if (::IsWellKnownSid(sid, WinWorldSid)) return "WD";
    if (::IsWellKnownSid(sid, WinBuiltinUsersSid)) return "BU";
    if (::IsWellKnownSid(sid, WinAuthenticatedUserSid)) return "AU";
    if (owner != nullptr && ::EqualSid(sid, owner)) return "owner";
    return "other";
}

std::vector<Entry> entries_of(const ACL* dacl, PSID owner)
{
    std::vector<Entry> entries;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        if (!::GetAce(const_cast<ACL*>(dacl), i, &raw)) continue;
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
        const PSID sid = const_cast<DWORD*>(&ace->SidStart);
        entries.push_back({ace->Header.AceType,
                           static_cast<BYTE>(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)),
                           ace->Mask, holder_name(sid, owner)});
    }
    return entries;
}

bool is_protected(PSECURITY_DESCRIPTOR descriptor)
{
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    return ::GetSecurityDescriptorControl(descriptor, &control, &revision) && (control & SE_DACL_PROTECTED) != 0;
}

// Full access for Administrators and SYSTEM, handed on to files and folders, nobody else.
void expect_private(const std::vector<Entry>& entries)
{
    ASSERT_EQ(entries.size(), 2u);
    std::vector<std::string> holders;
    for (const Entry& e : entries) {
        EXPECT_EQ(e.type, ACCESS_ALLOWED_ACE_TYPE) << e.holder;
        EXPECT_EQ(e.inheritance, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) << e.holder;
        EXPECT_EQ(e.mask, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS)) << e.holder;
        holders.push_back(e.holder);
    }
    EXPECT_EQ(holders, (std::vector<std::string>{"BA", "SY"}));
}

class PrivateDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::array<std::uint8_t, 8> random{};
        platform::random_bytes(random);
        std::string name = "qel-private-test";
        for (const std::uint8_t b : random) {
            name += '-';
            name += std::to_string(b);
        }
        path_ = platform::system_temp_dir() / name;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    fs::path path_;
};

TEST(PrivateFolderDescriptor, GrantsAdministratorsAndSystemOnlyAndShutsOutTheParent)
{
    const LocalMemory<void> descriptor = platform::win32::private_folder_descriptor();
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl != nullptr) << "no list at all would mean access for everyone";
    EXPECT_TRUE(is_protected(descriptor.get())) << "entries of the parent folder would flow in";
    expect_private(entries_of(dacl, nullptr));
}

TEST_F(PrivateDirectory, CreatedFolderIsClosedToEveryoneElse)
{
    platform::create_private_directory(path_);

    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR raw_descriptor = nullptr;
    ASSERT_EQ(::GetNamedSecurityInfoW(path_.c_str(), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, &owner, nullptr, &dacl,
                                      nullptr, &raw_descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    const LocalMemory<void> descriptor(raw_descriptor);
    ASSERT_NE(dacl, nullptr);
    const std::vector<Entry> entries = entries_of(dacl, owner);

    if (!access_lists_are_emulated()) {
        EXPECT_TRUE(is_protected(descriptor.get())) << "entries of the parent folder would flow in";
        expect_private(entries);
        return;
    }
    // What the emulation can show: a folder made without the descriptor would be open to Everyone.
    ASSERT_FALSE(entries.empty());
    for (const Entry& e : entries) {
        EXPECT_TRUE(e.holder == "BA" || e.holder == "SY" || e.holder == "owner") << "access for " << e.holder;
    }
}

TEST_F(PrivateDirectory, ElevatedProcessItselfCanUseTheFolder)
{
    if (!platform::is_user_admin()) GTEST_SKIP() << "the folder is meant for an elevated process";
    platform::create_private_directory(path_);
    const fs::path file = path_ / "driver.inf";
    std::ofstream(file) << "content";
    std::ifstream in(file);
    std::string read_back;
    in >> read_back;
    EXPECT_EQ(read_back, "content");
}

// The owner of the temporary folder may rename any folder in it away and put their own in its
// place; while the program holds its folder, the system refuses that.
TEST_F(PrivateDirectory, HeldFolderCannotBeRenamedOrRemoved)
{
    platform::HeldFolder held = platform::create_private_directory(path_);
    EXPECT_EQ(held.path(), path_);
    const fs::path moved = path_.parent_path() / (path_.filename().native() + L"_moved");

    std::error_code error;
    fs::rename(path_, moved, error);
    EXPECT_TRUE(error) << "renamed while held";
    EXPECT_FALSE(::RemoveDirectoryW(path_.c_str())) << "removed while held (and empty)";
    std::ofstream(path_ / "mx_pp1.txt") << "content";
    EXPECT_TRUE(fs::exists(path_ / "mx_pp1.txt")) << "the program itself still works in it";

    held.release();
    fs::rename(path_, moved, error);
    EXPECT_FALSE(error) << error.message();
    fs::remove_all(moved);
}

TEST_F(PrivateDirectory, ExistingPathIsRefused)
{
    platform::create_private_directory(path_);
    try {
        platform::create_private_directory(path_);
        FAIL() << "second creation succeeded";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::error_code(ERROR_ALREADY_EXISTS, std::system_category()));
        EXPECT_EQ(e.path1(), path_);
    }
}

}  // namespace
