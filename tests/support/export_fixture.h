#pragma once
// Helpers of the support export tests: environment overrides, a private system temporary folder
// (so that leftover export folders of this test can be counted while other tests run), and the
// members of a written archive.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "drivers/zip_archive.h"
#include "fixtures/environment_override.h"
#include "fixtures/scratch_folder.h"
#include "platform/platform.h"
#include "text/path_text.h"

namespace support_testing {

using testing_support::EnvironmentOverride;

// Points the system's temporary folder (TMPDIR on POSIX, TMP and TEMP on Windows) at a fresh folder.
class PrivateSystemTemp {
public:
    PrivateSystemTemp()
        : tmpdir_("TMPDIR", text::path_utf8(folder_.path())),
          tmp_("TMP", text::path_utf8(folder_.path())),
          temp_("TEMP", text::path_utf8(folder_.path()))
    {
    }

    const std::filesystem::path& path() const { return folder_.path(); }

    // Names of everything left in it.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            out.push_back(text::path_utf8(entry.path().filename()));
        }
        return out;
    }

private:
    testing_support::ScratchFolder folder_;
    EnvironmentOverride tmpdir_;
    EnvironmentOverride tmp_;
    EnvironmentOverride temp_;
};

struct Member {
    drivers::ZipEntry entry;
    std::string bytes;
};

// Every member in central-directory order, read to its end (so libzip has checked its CRC).
inline std::vector<Member> read_members(const std::filesystem::path& archive)
{
    const drivers::ZipReader reader(archive);
    std::vector<Member> out;
    for (std::uint64_t i = 0; i < reader.entry_count(); ++i) {
        Member member{reader.entry(i), {}};
        drivers::ZipMemberReader data = reader.open_member(member.entry);
        std::string buffer(64 * 1024, '\0');
        while (const std::size_t got = data.read(buffer)) member.bytes.append(buffer.data(), got);
        out.push_back(std::move(member));
    }
    return out;
}

inline std::vector<std::string> member_names(const std::vector<Member>& members)
{
    std::vector<std::string> out;
    for (const Member& m : members) out.push_back(m.entry.name);
    return out;
}

}  // namespace support_testing
