#pragma once
// Joins whole raw Deflate streams into one: a stream that a compressor closed is reopened, so that
// the next stream's blocks can follow it as if one compressor had written both.

#include <span>
#include <string>

namespace drivers {

// Clears the final-block mark of the complete raw Deflate stream in `stream`, drops whatever
// follows its end and closes it with an empty stored block, which ends it on a byte boundary.
// Throws std::runtime_error when `stream` is not one complete raw Deflate stream.
void leave_stream_open(std::string& stream);

// Appends `data` as stored blocks (Deflate's blocks for what it cannot shrink, 5 bytes of header
// per 64 KiB), starting and ending on a byte boundary, as a chunk that follows a reopened stream
// must; empty data makes one empty block. With `final`, the last block ends the stream.
void append_stored_blocks(std::string& out, std::span<const char> data, bool final);

}  // namespace drivers
