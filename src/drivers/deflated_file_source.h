#pragma once
// A libzip source that hands a file over already deflated (by ParallelDeflater). It declares its
// data as Deflate, so libzip copies it into the archive unchanged, and after the last byte it
// declares the size and the CRC-32 that libzip writes into the headers. The member's file
// attributes are those libzip's own file source gives the same file.

#include <filesystem>

#include <zip.h>

namespace drivers {

// A new source owned by the caller (zip_file_add takes it over); nullptr with `error` set when the
// file cannot be opened as a libzip file source.
zip_source_t* deflated_file_source(const std::filesystem::path& file, zip_error_t* error);

}  // namespace drivers
