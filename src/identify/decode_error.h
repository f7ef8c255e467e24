#pragma once
// Bytes from the network that are not what the protocol allows: the codecs refuse them with this,
// and the caller treats the printer as one that did not say what it is.

#include <stdexcept>

namespace identify {

class DecodeError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

}  // namespace identify
