#include "app/elevation.h"

#include <cstdlib>

#include "platform/platform.h"
#include "platform/windows_command_line.h"

namespace app {

std::string elevation_parameters(const std::vector<std::string>& argv)
{
    return platform::join_windows_arguments(argv);
}

void run_as_admin(const std::vector<std::string>& argv)
{
    try {
        // The elevated session does not see the user's drive mappings: a program started from a
        // mapped drive is started again through its share.
        platform::request_elevated_start(platform::unmapped_path(platform::executable_path()),
                                         elevation_parameters(argv));
    } catch (...) {
        // A refused or failed relaunch is not reported; this process ends all the same.
    }
    std::exit(0);
}

}  // namespace app
