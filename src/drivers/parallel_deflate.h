#pragma once
// One raw Deflate stream of a file, made in chunks of 1 MiB on two threads, for the export's large
// members (the driver package above all). Each chunk is made on its own and joined at a byte
// boundary (deflate_stream_end.h), so the chunks in order are one valid stream, and the CRC-32 of
// the input is combined from the chunks'. Memory stays at a few chunks whatever the file's size.
//
// Shaped so because of what the package is: a ZIP of files compressed already, which Deflate at
// level 6 shrinks by well under 1 % at some 15 ms of CPU a megabyte. So each chunk is first judged
// from a cheap sample (a few slices at libdeflate's fastest level): a chunk that would not shrink
// by 1 % goes into the stream as stored blocks, at the cost of copying it; the others are
// compressed at level 6 with libdeflate, about twice as fast as zlib at the same level. Stored
// blocks are Deflate too, and what any Deflate encoder emits for data it cannot shrink.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct libdeflate_compressor;

namespace drivers {

class ParallelDeflater {
public:
    static constexpr std::size_t CHUNK_SIZE = 1u << 20;
    // The machines this runs on have two cores.
    static constexpr std::size_t THREAD_COUNT = 2;

    // Opens the file; throws std::runtime_error when it cannot be read.
    explicit ParallelDeflater(const std::filesystem::path& file);
    ParallelDeflater(const ParallelDeflater&) = delete;
    ParallelDeflater& operator=(const ParallelDeflater&) = delete;
    ~ParallelDeflater();

    // Fills at most out.size() bytes of the stream; 0 once the stream is complete.
    std::size_t read(std::span<char> out);

    // Of the input consumed so far: all of it once read() has returned 0.
    std::uint32_t crc() const { return crc_; }
    std::uint64_t size() const { return size_; }

private:
    struct CompressorFreer {
        void operator()(libdeflate_compressor* compressor) const;
    };
    using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFreer>;
    // Compressors and buffers go back to the deflater after each chunk and serve the next ones:
    // made anew for every chunk, their memory came fresh from the system each time, and its page
    // faults cost more than copying the bytes did.
    class CompressorShelf {
    public:
        Compressor take(int level);
        void put_back(int level, Compressor compressor);

    private:
        std::mutex mutex_;
        std::vector<std::pair<int, Compressor>> shelf_;
    };
    struct Chunk {
        std::string input;
        std::string deflated;
        std::uint32_t crc = 0;
        std::size_t size = 0;
    };
    Chunk compress(Chunk chunk, bool last);
    bool worth_compressing(std::span<const char> input);
    void start_chunks();
    std::string spare_buffer();

    std::filesystem::path path_;
    std::ifstream in_;
    std::uint64_t remaining_ = 0;  // input bytes not yet handed to a chunk
    CompressorShelf compressors_;  // before pending_: the threads use it until they end
    std::vector<std::string> spare_buffers_;
    std::deque<std::future<Chunk>> pending_;
    Chunk current_;
    std::size_t current_pos_ = 0;
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace drivers
