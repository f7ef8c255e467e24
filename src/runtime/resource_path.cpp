#include "runtime/resource_path.h"

#include "platform/platform.h"
#include "text/path_text.h"

namespace runtime {

std::filesystem::path resource_path(std::string_view relative_path)
{
    return platform::executable_dir() / text::utf8_path(relative_path);
}

}  // namespace runtime
