#pragma once
// What the window says about asking a printer what it is: the status line at each point and the
// question when the operator's model differs from the printer's.

#include <string>

#include "identify/identification.h"

namespace app {

// "Asking {host} what it is..."
std::string asking_status(const std::string& host);

// The status line once the printer at the identification's host answered or did not.
std::string identified_status(const identify::Identification& identification);

// "The printer at {host} reports itself as {reported}, but {chosen} is selected. Install {chosen} anyway?"
std::string model_mismatch_question(const identify::Identification& identification, const std::string& chosen);

}  // namespace app
