#pragma once
// The ports a printer is asked on. Production asks on the standard ports; the tests' responders
// listen on ports of their own, and test-only builds link a replacement of identification_ports()
// (tests/fixtures/identification_ports_seam.cpp) instead of reading anything from outside.

namespace identify {

inline constexpr int SNMP_PORT = 161;
inline constexpr int IPP_PORT = 631;

struct IdentificationPorts {
    int snmp = SNMP_PORT;
    int ipp = IPP_PORT;
};

// The standard ports; defined alone in its own file so that a test build can link its own.
IdentificationPorts identification_ports();

}  // namespace identify
