// A printer's SNMP agent and IPP service on 127.0.0.1 for the end-to-end runs: the tests' loopback
// responders (fixtures/printer_responders.h) as a program, on ports the system picks. Prints
// "snmp PORT ipp PORT" once both listen, then answers until SECONDS have passed.
//
//   printer_responder SECONDS DEVICE_ID SYS_DESCR MAKE_AND_MODEL
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "fixtures/printer_responders.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: printer_responder SECONDS DEVICE_ID SYS_DESCR MAKE_AND_MODEL\n");
        return 2;
    }
    try {
        const std::string device_id = argv[2];
        testing_support::SnmpAgent agent({.values = {{"1.3.6.1.2.1.1.1.0", argv[3]},
                                                     {"1.3.6.1.2.1.25.3.2.1.3.1", argv[4]},
                                                     {"1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1", device_id}}});
        testing_support::IppResponder ipp({.make_and_model = argv[4], .device_id = device_id});
        std::printf("snmp %d ipp %d\n", agent.port(), ipp.port());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(std::stoi(argv[1])));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "printer_responder: %s\n", error.what());
        return 1;
    }
}
