#include "drivers/package_limits.h"

#include <array>
#include <cstdio>

#include "commands/install_error.h"

namespace drivers {
namespace {

// 20000 as "20,000": counts in messages read like the limits in the documentation.
std::string grouped(std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

[[noreturn]] void refuse(const std::string& reason)
{
    throw commands::InstallError("The driver package cannot be used: " + reason);
}

}  // namespace

std::string shown_size(std::uint64_t bytes)
{
    if (bytes < 1024) return grouped(bytes) + (bytes == 1 ? " byte" : " bytes");
    static constexpr std::array<const char*, 5> UNITS = {"KiB", "MiB", "GiB", "TiB", "PiB"};
    auto value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < UNITS.size()) {
        value /= 1024;
        ++unit;
    }
    std::array<char, 32> text{};
    const bool whole = bytes % (std::uint64_t{1024} << (10 * unit)) == 0;
    std::snprintf(text.data(), text.size(), whole ? "%.0f %s" : "%.1f %s", value, UNITS[unit]);
    return text.data();
}

PackageBudget::PackageBudget(std::uint64_t entry_count)
{
    if (entry_count > MAX_PACKAGE_ENTRIES) {
        refuse("it holds " + grouped(entry_count) + " entries, more than the " + grouped(MAX_PACKAGE_ENTRIES) +
               " a driver package may hold.");
    }
}

void PackageBudget::add(const ZipEntry& entry)
{
    if (entry.size == 0) return;
    // size > compressed * ratio, without the product that could overflow.
    if (entry.compressed_size <= (entry.size - 1) / MAX_COMPRESSION_RATIO) {
        refuse("the entry \"" + entry.name + "\" would unpack " + shown_size(entry.size) + " from " +
               shown_size(entry.compressed_size) + ", more than " + grouped(MAX_COMPRESSION_RATIO) +
               " times its packed size, which only a deliberately crafted archive (a ZIP bomb) does.");
    }
    if (entry.size > MAX_PACKAGE_UNPACKED_SIZE - unpacked_size_) {
        refuse("it would unpack to more than " + shown_size(MAX_PACKAGE_UNPACKED_SIZE) +
               ", far more than a driver package needs (the entry \"" + entry.name + "\" alone holds " +
               shown_size(entry.size) + ").");
    }
    unpacked_size_ += entry.size;
}

}  // namespace drivers
