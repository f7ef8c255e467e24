#pragma once
// A libzip source that hands a file over already deflated (by ParallelDeflater). libzip compresses
// a member on one thread with zlib; the export's largest member, the driver package, took seconds
// that way. This source declares its data as Deflate, so libzip copies it into the archive
// unchanged, and after the last byte it declares the size and the CRC-32 that libzip writes into
// the headers (they are known only then, and libzip asks again). The member's file attributes are
// those libzip's own file source gives the same file, so the member looks like the small ones.

#include <filesystem>
#include <memory>

#include <zip.h>

namespace drivers {

struct ZipSourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFreer>;

// A new source owned by the caller (zip_file_add takes it over) over `file`. `file_source` is
// libzip's own file source of that file, which it keeps to answer for the file's size and
// attributes. nullptr with `error` set when libzip cannot make the source.
zip_source_t* deflated_file_source(const std::filesystem::path& file, ZipSource file_source, zip_error_t* error);

}  // namespace drivers
