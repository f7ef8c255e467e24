#pragma once
// Which model of the package a printer is, from what it said of itself. Pure: no network, no
// files; the answers come already decoded.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace identify {

struct ReportedIdentity {
    std::string manufacturer;              // from the IEEE 1284 device ID (MFG/MANUFACTURER), may be empty
    std::string model;                     // from the device ID (MDL/MODEL), may be empty
    std::vector<std::string> model_texts;  // what else the printer said, best first: IPP printer-make-and-model,
                                           // hrDeviceDescr, sysDescr (already cleaned, valid UTF-8)
    std::string command_set;               // the device ID's CMD/COMMAND SET ("PJL,PCL6,POSTSCRIPT"), may be empty
    std::string compatible_id;             // the device ID's CID, may be empty
};

enum class MatchRule { device_id, model_name, normalised_name };

struct ModelMatch {
    std::optional<std::string> model;       // set only for a single best candidate
    MatchRule rule = MatchRule::device_id;  // how it was found (meaningful when model is set)
    std::vector<std::string> candidates;    // when more than one model fit equally well (for the log)
    std::string reason;                     // when model is empty: why, one short English clause for the log
};

// The model of `models` the printer is, trying each rule in turn:
//  1. device ID: the IDs the model's lines list (hardware_ids, by model name) against the device
//     ID's manufacturer and model, then its CID (hardware_id.h);
//  2. model name: a model text, or the device ID's manufacturer and model, equal to the name,
//     letter case and blanks ignored;
//  3. normalised name: the name's core words (model_words.h) equal to a text's or found in it,
//     the longest core winning.
// A rule that finds several models leaves the next rules to choose among those only; what is
// still more than one model after the last rule is narrowed to the page language the answer
// names (a model text first, then the command set), and otherwise is no match: the models are
// listed as candidates.
ModelMatch match_model(const ReportedIdentity& reported, const std::vector<std::string>& models,
                       const std::map<std::string, std::vector<std::string>>& hardware_ids);

// "device ID", "model name", "normalised name".
std::string_view match_rule_text(MatchRule rule);

}  // namespace identify
