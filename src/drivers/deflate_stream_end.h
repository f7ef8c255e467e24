#pragma once
// The joint between the chunks of one Deflate stream (parallel_deflate.h). Each chunk is made on
// its own, so each must end on a byte boundary without the final-block mark, and the next begin
// there. libdeflate always closes its stream and takes no preset dictionary, so a compressed chunk
// is reopened after the fact: the mark is cleared and an empty stored block ends the chunk on a
// byte boundary. A chunk that Deflate cannot shrink is written as stored blocks, which begin and
// end on a byte boundary by themselves, so it needs no reopening at all.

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
