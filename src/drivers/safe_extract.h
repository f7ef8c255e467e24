#pragma once
// Unpacking a ZIP archive whose member names are not trusted: the driver package, some 1,400 files
// and 135 MB, at every start. With the export's Deflate it is where the program's time goes.
//
// Shaped so: one pass over the central directory checks and places every name and refuses every
// clash before anything is written, so a refused package leaves nothing behind. Then two workers
// (inflating is the bulk of the work, and the machines have two cores) take the members largest
// first, so that no large one starts last, each through its own archive handle. A member that fits
// is inflated whole in memory by libdeflate (member_inflater.h), which is several times faster
// than zlib's streaming inflate; the rest stream through zlib. Each file written goes to a pool of
// closing threads (file_close_pool.h): on Windows a virus scanner checks every new file inside
// CloseHandle, and closed in turn the package would wait for each check.

#include <filesystem>

#include "drivers/file_close_pool.h"

namespace drivers {

// Extracts every member of `archive` into `destination` (created if missing), keeping the stored
// relative paths. Separators are '/' and '\'; drive letters, UNC and "\\?\" prefixes and the root are
// dropped, and empty, "." and ".." components removed, so every member lands inside destination.
// A member is refused (commands::InstallError `Refused ZIP member "{name}": {reason}`, before any
// file is written) when its name holds a colon, a control character or a character Windows forbids,
// a component is a Windows device name or ends in a dot or a space, it is a symbolic link, its path
// equals another member's without regard to ASCII letter case or clashes with a folder, or a file of
// that path already exists in destination; a folder entry that leaves no path is skipped, a file
// entry refused. Names that only the file system takes as equal (non-ASCII letter case, short 8.3
// names) are refused when the second one is met, after others were written. Existing files are
// never replaced and no link is ever created. A package beyond the limits of package_limits.h is
// refused (commands::InstallError) the same way, before any file is written. A damaged archive or
// member (bad CRC, more or fewer bytes than declared) fails with drivers::ZipError; members already
// written then stay. Files are closed on threads of their own (file_close_pool.h) with `closer`;
// when the call returns, every file written is closed, and a failed close has ended it with the
// file system's error for that file.
void extract_zip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                 const FileCloser& closer = close_now);

}  // namespace drivers
