#pragma once
// What the console program's two parser targets compare: an install command read back must equal
// the one first read, field for field.

#include "deploy_console/deploy_options.h"

namespace fuzz {

inline bool same_install_command(const deploy::InstallCommand& a, const deploy::InstallCommand& b)
{
    return a.name == b.name && a.host == b.host && a.model == b.model && a.protocol == b.protocol &&
           a.queue == b.queue && a.set_default == b.set_default && a.test_page == b.test_page &&
           a.require_answer == b.require_answer && a.if_exists == b.if_exists;
}

}  // namespace fuzz
