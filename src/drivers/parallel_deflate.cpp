// The chunks' pipeline: the calling thread reads the file and hands chunks to threads (three in
// flight for two threads), which sample, store or compress them; read() hands the results on in
// order. Why it is shaped so is in parallel_deflate.h.
#include "drivers/parallel_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "drivers/deflate_stream_end.h"
#include "platform/platform.h"
#include "text/path_text.h"

namespace drivers {

namespace {

// zlib's default level; libdeflate's level 6 compresses about as well in half the time.
constexpr int COMPRESSION_LEVEL = 6;
// The sample that decides whether a chunk is worth that level: a few slices across the chunk at
// libdeflate's fastest level, 1/16 of the chunk in all. Slices of 16 KiB keep the cost of each
// block's code tables (some 100 bytes) out of the estimate.
constexpr int SAMPLE_LEVEL = 1;
constexpr std::size_t SAMPLE_SLICES = 4;
constexpr std::size_t SAMPLE_SLICE_SIZE = 16u << 10;
// A chunk whose sample shrinks by less than 1/100 is stored: level 6 spends about 15 ms of CPU on
// a megabyte of compressed data (a package of compressed files is mostly that) to save a few KiB.
constexpr std::size_t WORTHWHILE_SAVING_DIVISOR = 100;
// One chunk more than threads, so that a thread never idles while the stream is handed on.
constexpr std::size_t CHUNKS_IN_FLIGHT = ParallelDeflater::THREAD_COUNT + 1;

}  // namespace

void ParallelDeflater::CompressorFreer::operator()(libdeflate_compressor* compressor) const
{
    libdeflate_free_compressor(compressor);
}

ParallelDeflater::Compressor ParallelDeflater::CompressorShelf::take(int level)
{
    {
        const std::scoped_lock lock(mutex_);
        const auto found =
            std::find_if(shelf_.begin(), shelf_.end(), [level](const auto& entry) { return entry.first == level; });
        if (found != shelf_.end()) {
            Compressor compressor = std::move(found->second);
            shelf_.erase(found);
            return compressor;
        }
    }
    Compressor compressor(libdeflate_alloc_compressor(level));
    if (!compressor) throw std::runtime_error("Cannot start Deflate compression");
    return compressor;
}

void ParallelDeflater::CompressorShelf::put_back(int level, Compressor compressor)
{
    const std::scoped_lock lock(mutex_);
    shelf_.emplace_back(level, std::move(compressor));
}

// Whether level 6 would shrink the chunk by a worthwhile share, judged from slices at its start,
// its end and evenly between. Level 1 finds a little less than level 6 does, so a chunk that
// level 6 shrinks by a bit more than the threshold may be stored: a loss of a few KiB at most.
bool ParallelDeflater::worth_compressing(std::span<const char> input)
{
    if (input.size() <= SAMPLE_SLICES * SAMPLE_SLICE_SIZE) return true;  // small: the sample would be all
    Compressor sampler = compressors_.take(SAMPLE_LEVEL);
    std::array<char, SAMPLE_SLICE_SIZE> out;
    std::size_t sampled = 0;
    std::size_t saved = 0;
    for (std::size_t i = 0; i < SAMPLE_SLICES; ++i) {
        const std::size_t start = (input.size() - SAMPLE_SLICE_SIZE) * i / (SAMPLE_SLICES - 1);
        // 0 when the slice does not fit in its own size: nothing saved.
        const std::size_t produced = libdeflate_deflate_compress(sampler.get(), input.data() + start,
                                                                 SAMPLE_SLICE_SIZE, out.data(), out.size());
        sampled += SAMPLE_SLICE_SIZE;
        if (produced != 0) saved += SAMPLE_SLICE_SIZE - produced;
    }
    compressors_.put_back(SAMPLE_LEVEL, std::move(sampler));
    return saved * WORTHWHILE_SAVING_DIVISOR >= sampled;
}

ParallelDeflater::ParallelDeflater(const std::filesystem::path& file)
    : path_(file), in_(platform::long_path(file), std::ios::binary | std::ios::ate)
{
    // Sized by the open stream: std::filesystem would ask the C runtime, which (built with MinGW)
    // takes neither the long form nor the usual one beyond 260 characters.
    const std::streamoff size = in_ ? static_cast<std::streamoff>(in_.tellg()) : -1;
    if (size < 0 || !in_.seekg(0)) throw std::runtime_error("Cannot read \"" + text::path_utf8(file) + "\"");
    remaining_ = static_cast<std::uint64_t>(size);
    if (remaining_ == 0) {
        pending_.push_back(std::async(std::launch::async, &ParallelDeflater::compress, this, Chunk{}, true));
    }
    start_chunks();
}

// The futures of std::async wait for their threads, so no thread outlives the deflater.
ParallelDeflater::~ParallelDeflater() = default;

std::size_t ParallelDeflater::read(std::span<char> out)
{
    while (current_pos_ == current_.deflated.size()) {
        if (pending_.empty()) return 0;
        if (current_.input.capacity() != 0) spare_buffers_.push_back(std::move(current_.input));
        if (current_.deflated.capacity() != 0) spare_buffers_.push_back(std::move(current_.deflated));
        current_ = pending_.front().get();
        pending_.pop_front();
        current_pos_ = 0;
        crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, current_.crc, static_cast<z_off_t>(current_.size)));
        size_ += current_.size;
        start_chunks();
    }
    const std::size_t n = std::min(out.size(), current_.deflated.size() - current_pos_);
    std::memcpy(out.data(), current_.deflated.data() + current_pos_, n);
    current_pos_ += n;
    return n;
}

void ParallelDeflater::start_chunks()
{
    while (pending_.size() < CHUNKS_IN_FLIGHT && remaining_ > 0) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, CHUNK_SIZE));
        Chunk chunk{.input = spare_buffer(), .deflated = spare_buffer()};
        chunk.input.resize(size);  // a chunk's size as before: nothing to fill
        if (!in_.read(chunk.input.data(), static_cast<std::streamsize>(size))) {
            throw std::runtime_error("Cannot read \"" + text::path_utf8(path_) + "\" (it may have shrunk)");
        }
        remaining_ -= size;
        pending_.push_back(
            std::async(std::launch::async, &ParallelDeflater::compress, this, std::move(chunk), remaining_ == 0));
    }
}

std::string ParallelDeflater::spare_buffer()
{
    if (spare_buffers_.empty()) return {};
    std::string buffer = std::move(spare_buffers_.back());
    spare_buffers_.pop_back();
    return buffer;
}

ParallelDeflater::Chunk ParallelDeflater::compress(Chunk chunk, bool last)
{
    const std::string& input = chunk.input;
    chunk.size = input.size();
    chunk.crc = libdeflate_crc32(0, input.data(), input.size());
    chunk.deflated.clear();
    if (!worth_compressing(input)) {
        append_stored_blocks(chunk.deflated, input, last);
        return chunk;
    }
    Compressor compressor = compressors_.take(COMPRESSION_LEVEL);
    chunk.deflated.resize(libdeflate_deflate_compress_bound(compressor.get(), input.size()));
    const std::size_t produced = libdeflate_deflate_compress(compressor.get(), input.data(), input.size(),
                                                             chunk.deflated.data(), chunk.deflated.size());
    compressors_.put_back(COMPRESSION_LEVEL, std::move(compressor));
    if (produced == 0) throw std::runtime_error("Deflate compression failed");
    chunk.deflated.resize(produced);
    if (!last) leave_stream_open(chunk.deflated);
    return chunk;
}

}  // namespace drivers
