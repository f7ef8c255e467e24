#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/deflate_stream_end.h"
#include "drivers/parallel_deflate.h"
#include "drivers/zip_archive.h"
#include "fixtures/scratch_folder.h"
#include "platform/platform.h"
#include "text/path_text.h"

namespace {

namespace fs = std::filesystem;
using drivers::ParallelDeflater;

// Text runs that Deflate shrinks, broken by noise that it cannot, so that some blocks are stored.
std::string mixed_content(std::size_t size, unsigned seed)
{
    std::string out;
    out.reserve(size);
    unsigned state = seed;
    while (out.size() < size) {
        state = state * 1103515245U + 12345U;
        if ((state >> 28) < 3) {
            for (int i = 0; i < 4096; ++i) {
                state = state * 1103515245U + 12345U;
                out += static_cast<char>(state >> 24);
            }
        } else {
            out += "[HKEY_LOCAL_MACHINE\\Software\\Zorvane\\Printers\\Model " + std::to_string(state >> 22) + "]\r\n";
        }
    }
    out.resize(size);
    return out;
}

std::string raw_inflate(const std::string& deflated, std::size_t expected_size)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    std::string out(expected_size + 1, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    EXPECT_EQ(result, Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0U) << "bytes after the end of the stream";
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

std::string libdeflate_compress(const std::string& input, int level)
{
    libdeflate_compressor* const compressor = libdeflate_alloc_compressor(level);
    std::string out(libdeflate_deflate_compress_bound(compressor, input.size()), '\0');
    out.resize(libdeflate_deflate_compress(compressor, input.data(), input.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

// A reopened stream must end where its last block ends, whichever bit of a byte that is, and with
// stored, fixed and dynamic blocks; these sizes and levels end it on every bit of a byte.
TEST(LeaveStreamOpen, AJoinedStreamInflatesToBothInputs)
{
    const std::string second = mixed_content(5000, 77);
    const std::string second_deflated = libdeflate_compress(second, 6);
    for (const int level : {0, 1, 6, 12}) {
        for (std::size_t size = 0; size < 120; ++size) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", size " << size);
            const std::string first = size % 2 ? mixed_content(size * 97, static_cast<unsigned>(size))
                                                : std::string(size, 'a') + std::to_string(size);
            std::string joined = libdeflate_compress(first, level);
            drivers::leave_stream_open(joined);
            ASSERT_EQ(joined.substr(joined.size() - 4), std::string("\x00\x00\xFF\xFF", 4));
            joined += second_deflated;
            EXPECT_EQ(raw_inflate(joined, first.size() + second.size()), first + second);
        }
    }
}

TEST(LeaveStreamOpen, RefusesAStreamThatIsCutShortOrNotDeflate)
{
    const std::string whole = libdeflate_compress(mixed_content(20000, 5), 6);
    for (std::string broken : {whole.substr(0, whole.size() / 2), std::string(), std::string("\xFF\xFF\xFF\xFF", 4)}) {
        EXPECT_THROW(drivers::leave_stream_open(broken), std::runtime_error) << broken.size();
    }
}

// Chunk borders are where the stream could break: on them, one byte either side, and far past.
TEST(ParallelDeflater, ChunksJoinIntoOneStreamWithTheWholeCrc)
{
    const testing_support::ScratchFolder scratch;
    constexpr std::size_t CHUNK = ParallelDeflater::CHUNK_SIZE;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, CHUNK - 1, CHUNK, CHUNK + 1, 2 * CHUNK + 12345}) {
        SCOPED_TRACE(size);
        const std::string content = mixed_content(size, static_cast<unsigned>(size));
        const fs::path file = scratch.path() / "input.bin";
        testing_support::write_file(file, content);

        ParallelDeflater deflater(file);
        std::string deflated;
        std::vector<char> buffer(100000);  // not a divisor of the chunk size
        while (const std::size_t got = deflater.read(buffer)) deflated.append(buffer.data(), got);
        EXPECT_EQ(deflater.read(buffer), 0U);

        EXPECT_EQ(raw_inflate(deflated, size), content);
        EXPECT_EQ(deflater.size(), size);
        const auto* bytes = reinterpret_cast<const Bytef*>(content.data());
        EXPECT_EQ(deflater.crc(), static_cast<std::uint32_t>(crc32_z(0, bytes, content.size())));
    }
}

// A large file goes through the parallel deflater; the member must look like the small ones
// (method, time, attributes) and read back exactly with libzip, Python and unzip.
TEST(ZipWriter, LargeFilesBecomeOrdinaryDeflateMembers)
{
    const testing_support::ScratchFolder scratch;
    const fs::path folder = scratch.path() / text::utf8_path("gro\u00DF");
    fs::create_directories(folder);
    const std::string large = mixed_content((5u << 20) + 333, 9);
    const std::string small = mixed_content(70000, 10);
    const std::vector<std::pair<std::string, const std::string*>> members = {
        {"resources/mx_driver.zip", &large}, {"summary.txt", &small}};
    const std::time_t mtime = 1775729730;
    for (const auto& [name, bytes] : members) {
        const fs::path file = folder / fs::path(name).filename();
        testing_support::write_file(file, *bytes);
        fs::last_write_time(file, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(mtime)));
    }
    const fs::path archive = scratch.path() / "bundle.zip";
    drivers::ZipWriter writer(archive);
    for (const auto& [name, bytes] : members) writer.add_file(name, folder / fs::path(name).filename());
    writer.close();

    const drivers::ZipReader reader(archive);
    ASSERT_EQ(reader.entry_count(), members.size());
    const drivers::ZipEntry large_entry = reader.entry(0);
    const drivers::ZipEntry small_entry = reader.entry(1);
    for (const drivers::ZipEntry& entry : {large_entry, small_entry}) {
        EXPECT_EQ(entry.compression_method, 8);
        EXPECT_EQ(entry.mtime, mtime);
        drivers::ZipMemberReader member = reader.open_member(entry);  // checks the CRC and the size
        std::string content;
        std::vector<char> buffer(1 << 16);
        while (const std::size_t got = member.read(buffer)) content.append(buffer.data(), got);
        EXPECT_EQ(content, *members[entry.index].second) << entry.name;
    }
    // libzip copied the stream as it came instead of inflating and compressing it again.
    std::string stored;
    drivers::ZipMemberReader raw = reader.open_compressed(large_entry);
    std::vector<char> buffer(1 << 16);
    while (const std::size_t got = raw.read(buffer)) stored.append(buffer.data(), got);
    ParallelDeflater deflater(folder / "mx_driver.zip");
    std::string deflated;
    while (const std::size_t got = deflater.read(buffer)) deflated.append(buffer.data(), got);
    EXPECT_TRUE(stored == deflated);
    EXPECT_LT(large_entry.compressed_size, large.size());
    EXPECT_EQ(large_entry.host_system, small_entry.host_system);
    EXPECT_EQ(large_entry.external_attributes, small_entry.external_attributes);

    if (!platform::is_windows() && std::system("python3 -c pass") == 0) {
        const std::string check = "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                  "sys.exit(z.testzip() is not None)' '" + text::path_utf8(archive) + "'";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
    if (!platform::is_windows() && std::system("unzip -v >/dev/null 2>&1") == 0) {
        const std::string check = "unzip -tq '" + text::path_utf8(archive) + "' >/dev/null";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
}

}  // namespace
