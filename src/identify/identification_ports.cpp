#include "identify/identification_ports.h"

namespace identify {

IdentificationPorts identification_ports()
{
    return {};
}

}  // namespace identify
