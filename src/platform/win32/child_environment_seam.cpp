#include "platform/win32/child_environment.h"

namespace platform::win32 {

std::span<const std::string_view> inherited_test_variables() { return {}; }

}  // namespace platform::win32
