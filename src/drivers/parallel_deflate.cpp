#include "drivers/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/platform.h"
#include "text/path_text.h"

namespace drivers {

namespace {

constexpr std::size_t DICTIONARY_SIZE = 32u << 10;  // Deflate's window
// One chunk more than threads, so that a thread never idles while the stream is handed on.
constexpr std::size_t CHUNKS_IN_FLIGHT = ParallelDeflater::THREAD_COUNT + 1;

class Compressor {
public:
    Compressor()
    {
        // Raw Deflate (negative window bits) at zlib's default level, as libzip writes a member.
        if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("Cannot start Deflate compression");
        }
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor() { deflateEnd(&stream_); }

    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
};

}  // namespace

ParallelDeflater::ParallelDeflater(const std::filesystem::path& file)
    : path_(file), in_(platform::long_path(file), std::ios::binary | std::ios::ate)
{
    // Sized by the open stream: std::filesystem would ask the C runtime, which (built with MinGW)
    // takes neither the long form nor the usual one beyond 260 characters.
    const std::streamoff size = in_ ? static_cast<std::streamoff>(in_.tellg()) : -1;
    if (size < 0 || !in_.seekg(0)) throw std::runtime_error("Cannot read \"" + text::path_utf8(file) + "\"");
    remaining_ = static_cast<std::uint64_t>(size);
    if (remaining_ == 0) {
        pending_.push_back(std::async(std::launch::async, &ParallelDeflater::compress, std::string(), 0, true));
    }
    start_chunks();
}

// The futures of std::async wait for their threads, so no thread outlives the deflater.
ParallelDeflater::~ParallelDeflater() = default;

std::size_t ParallelDeflater::read(std::span<char> out)
{
    while (current_pos_ == current_.deflated.size()) {
        if (pending_.empty()) return 0;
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
        std::string input = tail_;
        const std::size_t dictionary_size = input.size();
        input.resize(dictionary_size + size);
        if (!in_.read(input.data() + dictionary_size, static_cast<std::streamsize>(size))) {
            throw std::runtime_error("Cannot read \"" + text::path_utf8(path_) + "\" (it may have shrunk)");
        }
        remaining_ -= size;
        tail_.assign(input, input.size() - std::min(input.size(), DICTIONARY_SIZE));
        pending_.push_back(std::async(std::launch::async, &ParallelDeflater::compress, std::move(input),
                                      dictionary_size, remaining_ == 0));
    }
}

ParallelDeflater::Chunk ParallelDeflater::compress(std::string input, std::size_t dictionary_size, bool last)
{
    Compressor compressor;
    z_stream& z = compressor.stream();
    auto* const bytes = reinterpret_cast<Bytef*>(input.data());
    if (dictionary_size > 0 &&
        deflateSetDictionary(&z, bytes, static_cast<uInt>(dictionary_size)) != Z_OK) {
        throw std::runtime_error("Cannot set the Deflate dictionary");
    }
    const std::size_t size = input.size() - dictionary_size;
    static_assert(CHUNK_SIZE <= UINT_MAX);
    Chunk chunk;
    chunk.size = size;
    chunk.crc = static_cast<std::uint32_t>(crc32_z(0, bytes + dictionary_size, size));
    // A full flush ends the chunk's last block on a byte boundary and leaves the stream open.
    const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
    chunk.deflated.resize(deflateBound(&z, static_cast<uLong>(size)) + 16);
    z.next_in = bytes + dictionary_size;
    z.avail_in = static_cast<uInt>(size);
    std::size_t produced = 0;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(chunk.deflated.data() + produced);
        z.avail_out = static_cast<uInt>(chunk.deflated.size() - produced);
        const int result = deflate(&z, flush);
        produced = chunk.deflated.size() - z.avail_out;
        if (result == Z_STREAM_END || (result == Z_OK && !last && z.avail_in == 0 && z.avail_out > 0)) break;
        if (result != Z_OK && result != Z_BUF_ERROR) throw std::runtime_error("Deflate compression failed");
        chunk.deflated.resize(chunk.deflated.size() * 2);
    }
    chunk.deflated.resize(produced);
    return chunk;
}

}  // namespace drivers
