#include "app/app_services.h"

#include <thread>

namespace app {

drivers::PreparationResult prepare_shipped_drivers(const std::filesystem::path& temp_dir)
{
    return drivers::prepare_drivers(temp_dir, runtime::resource_path(drivers::DRIVER_ZIP_NAME));
}

install::Reachability check_printer_reachability(const std::string& host, int port)
{
    return install::check_reachability(host, port);
}

void start_background_thread(Worker work)
{
    std::thread(std::move(work)).detach();
}

}  // namespace app
