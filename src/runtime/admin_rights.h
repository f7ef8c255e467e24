#pragma once

namespace runtime {

// Whether the process runs with administrator rights; a failing test gives false.
bool is_admin();

}  // namespace runtime
