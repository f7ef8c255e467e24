#pragma once

namespace runtime {

inline constexpr const char* APP_VERSION = "2026.04.09.2";

}  // namespace runtime
