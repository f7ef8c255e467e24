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
        platform::request_elevated_start(platform::executable_path(), elevation_parameters(argv));
    } catch (...) {
        // A refused or failed relaunch is not reported; this process ends all the same.
    }
    std::exit(0);
}

}  // namespace app
