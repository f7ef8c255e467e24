#pragma once
// How large a driver package may be. A vendor's package stays far inside these limits; an archive
// beyond them is refused while the extraction is planned, before anything is written, with a
// message that says what is wrong in the operator's words.

#include <cstdint>
#include <string>

#include "drivers/zip_archive.h"

namespace drivers {

// The benchmark package, built to the shipped package's shape, has about 1,400 entries: 14 times that.
inline constexpr std::uint64_t MAX_PACKAGE_ENTRIES = 20'000;
// The benchmark package unpacks to 135 MiB: 30 times that still fits any technician's disk.
inline constexpr std::uint64_t MAX_PACKAGE_UNPACKED_SIZE = std::uint64_t{4} << 30;
// Deflate packs at most about 1,032:1 and the sample's and benchmark's entries stay below 20:1, so only a crafted entry (a ZIP bomb) passes 1,000:1.
inline constexpr std::uint64_t MAX_COMPRESSION_RATIO = 1'000;
// The benchmark's INF of some hundred models is a few hundred KiB: 64 MiB is no driver description, and is not read whole.
inline constexpr std::uint64_t MAX_INF_FILE_SIZE = std::uint64_t{64} << 20;

// The entries of one package, added one by one as the extraction plans them; each refusal is a
// commands::InstallError that names the package's fault.
class PackageBudget {
public:
    // Refuses a package of more than MAX_PACKAGE_ENTRIES entries.
    explicit PackageBudget(std::uint64_t entry_count);

    // Refuses an entry that unpacks more than MAX_COMPRESSION_RATIO times its compressed size, or
    // that brings the package past MAX_PACKAGE_UNPACKED_SIZE.
    void add(const ZipEntry& entry);

private:
    std::uint64_t unpacked_size_ = 0;
};

// "512 bytes", "3.5 KiB", "70.2 MiB", "4 GiB": sizes as an operator reads them.
std::string shown_size(std::uint64_t bytes);

}  // namespace drivers
