#include "app/identification_texts.h"

namespace app {

std::string asking_status(const std::string& host) { return "Asking " + host + " what it is..."; }

std::string identified_status(const identify::Identification& identification)
{
    const std::string& host = identification.host;
    if (!identification.answered) return "The printer at " + host + " did not say what it is.";
    const std::string reported = "The printer at " + host + " reports: " + identification.reported_model;
    if (identification.matched_model) return reported + ". Matching model: " + *identification.matched_model + ".";
    return reported + ". No model of the package matches it.";
}

std::string model_mismatch_question(const identify::Identification& identification, const std::string& chosen)
{
    return "The printer at " + identification.host + " reports itself as " + identification.reported_model + ", but " +
           chosen + " is selected. Install " + chosen + " anyway?";
}

}  // namespace app
