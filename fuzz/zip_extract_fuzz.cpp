// The driver package extraction from arbitrary archive bytes into a fresh folder: it succeeds or
// fails with one of the program's errors, and nothing appears outside the folder or as a link.
// The run works in a private folder of its own, so a path that escaped would show up there.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <typeinfo>

#include "commands/install_error.h"
#include "drivers/safe_extract.h"
#include "drivers/zip_archive.h"
#include "fuzz_checks.h"

namespace {

namespace fs = std::filesystem;

fs::path& work_folder()
{
    static fs::path folder;
    return folder;
}

void check_inside(const fs::path& destination)
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(destination, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        fuzz::expect(!it->is_symlink(), "the extraction created a link", it->path().string());
        const fs::path relative = it->path().lexically_relative(destination);
        fuzz::expect(!relative.empty() && *relative.begin() != "..", "a file outside the destination",
                     it->path().string());
    }
    fuzz::expect(!error, "the extracted tree cannot be listed", error.message());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A memory file system, where there is one, keeps thousands of small files a second off the disk.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "qel_fuzz_zip_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fuzz::fail("cannot make the work folder");
    work_folder() = pattern;
    // Relative paths that escaped the destination would land here, the process's working folder.
    fs::current_path(work_folder());
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(work_folder(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path archive = work_folder() / "package.zip";
    const fs::path destination = work_folder() / "out";
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        drivers::extract_zip(archive, destination);
    } catch (const commands::InstallError&) {
    } catch (const drivers::ZipError&) {
    } catch (const std::system_error&) {  // std::filesystem::filesystem_error included
    } catch (const std::exception& error) {
        fuzz::fail(std::string("an unexpected kind of error: ") + typeid(error).name(), error.what());
    }
    check_inside(destination);
    for (const fs::directory_entry& entry : fs::directory_iterator(work_folder())) {
        const fs::path name = entry.path().filename();
        fuzz::expect(name == "package.zip" || name == "out", "something was written beside the destination",
                     entry.path().string());
    }
    fs::remove_all(destination);
    return 0;
}
