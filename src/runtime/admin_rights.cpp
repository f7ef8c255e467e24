#include "runtime/admin_rights.h"

#include "platform/platform.h"

namespace runtime {

bool is_admin()
{
    try {
        return platform::is_user_admin();
    } catch (...) {
        return false;
    }
}

}  // namespace runtime
