#pragma once
// Paths on mapped network drives. A drive mapping belongs to the user's logon session; the elevated
// session that the relaunch starts does not see it, so the relaunch names the share itself.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// `path` ("Z:\tools\setup.exe") with its drive ("Z:") replaced by the share the drive is mapped to
// (`share`, "\\server\share", a closing backslash allowed): "\\server\share\tools\setup.exe".
// Nothing when the path does not start with a drive letter and a colon, or the share is no UNC
// name.
std::optional<std::string> path_on_share(std::string_view path, std::string_view share);

}  // namespace platform
