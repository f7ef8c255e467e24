#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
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

// Bytes that Deflate cannot shrink, like the compressed files of a driver package.
std::string noise(std::size_t size, unsigned seed)
{
    std::string out(size, '\0');
    unsigned state = seed;
    for (char& c : out) {
        state = state * 1103515245U + 12345U;
        c = static_cast<char>(state >> 24);
    }
    return out;
}

// Whole chunks of noise and of text in turn, the first of noise, then a shorter tail of the
// other kind: chunks of both kinds, ending on either.
std::string chunks_of_both_kinds(std::size_t size, unsigned seed)
{
    std::string out;
    for (std::size_t i = 0; out.size() < size; ++i) {
        const std::size_t part = std::min(ParallelDeflater::CHUNK_SIZE, size - out.size());
        out += i % 2 == 0 ? noise(part, seed + static_cast<unsigned>(i)) : mixed_content(part, seed + 1000);
    }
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

// Chunk borders are where the stream could break: on them, one byte either side, and far past;
// between compressed chunks, stored ones, and the two in turn.
TEST(ParallelDeflater, ChunksJoinIntoOneStreamWithTheWholeCrc)
{
    const testing_support::ScratchFolder scratch;
    constexpr std::size_t CHUNK = ParallelDeflater::CHUNK_SIZE;
    using Content = std::string (*)(std::size_t, unsigned);
    const std::vector<std::pair<const char*, Content>> kinds = {
        {"compressible", mixed_content}, {"incompressible", noise}, {"both in turn", chunks_of_both_kinds}};
    for (const auto& [kind, make] : kinds) {
        for (const std::size_t size :
             {std::size_t{0}, std::size_t{1}, CHUNK - 1, CHUNK, CHUNK + 1, 2 * CHUNK + 12345, 3 * CHUNK}) {
            SCOPED_TRACE(testing::Message() << kind << ", " << size << " bytes");
            const std::string content = make(size, static_cast<unsigned>(size));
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
            // Noise is stored (5 bytes a block of 64 KiB, a few more at a joint), not compressed
            // to more than it was; text broken by noise is compressed (it saves some 5 %).
            if (make == noise) {
                EXPECT_LE(deflated.size(), size + 5 * (size / 65535) + 16);
                // Stored by the sample's decision, not by a compressor that tried: whole blocks.
                if (size > CHUNK) {
                    EXPECT_EQ(deflated.substr(0, 5), std::string("\x00\xFF\xFF\x00\x00", 5));
                }
            }
            if (make == mixed_content && size > CHUNK) {
                EXPECT_LT(deflated.size(), size / 100 * 97);
            }
        }
    }
}

// Stored blocks begin and end on a byte boundary and carry at most 65,535 bytes each; only the
// final one bears the end mark.
TEST(AppendStoredBlocks, FollowsAReopenedStreamAndEndsItWhenFinal)
{
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                   std::size_t{3 * 65535 + 7}}) {
        SCOPED_TRACE(size);
        const std::string first = mixed_content(3000, 3);
        const std::string second = noise(size, 4);
        std::string stream = libdeflate_compress(first, 6);
        drivers::leave_stream_open(stream);
        drivers::append_stored_blocks(stream, second, false);
        drivers::append_stored_blocks(stream, first, true);
        EXPECT_EQ(raw_inflate(stream, first.size() * 2 + size), first + second + first);
    }
}

// A large file goes through the parallel deflater; the member must look like the small ones
// (method, time, attributes) and read back exactly with libzip, Python and unzip.
TEST(ZipWriter, LargeFilesBecomeOrdinaryDeflateMembers)
{
    const testing_support::ScratchFolder scratch;
    const fs::path folder = scratch.path() / text::utf8_path("gro\u00DF");
    fs::create_directories(folder);
    const std::string large = chunks_of_both_kinds((5u << 20) + 333, 9);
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
        const std::string check =
            "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
            "sys.exit(z.testzip() is not None or z.read(\"resources/mx_driver.zip\") != open(sys.argv[2], \"rb\").read())' '" +
            text::path_utf8(archive) + "' '" + text::path_utf8(folder / "mx_driver.zip") + "'";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
    if (!platform::is_windows() && std::system("unzip -v >/dev/null 2>&1") == 0) {
        const std::string check = "unzip -tq '" + text::path_utf8(archive) + "' >/dev/null";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
}

}  // namespace
