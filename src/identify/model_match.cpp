#include "identify/model_match.h"

#include <algorithm>
#include <set>

#include "identify/hardware_id.h"
#include "identify/model_words.h"
#include "text/lower_case.h"
#include "text/utf8.h"
#include "text/whitespace.h"

namespace identify {
namespace {

using Candidates = std::vector<std::size_t>;  // indices into the models

// The texts the name rules look at: the model texts, best first, then the device ID's own words.
std::vector<std::string> texts_of(const ReportedIdentity& reported)
{
    std::vector<std::string> texts;
    for (const std::string& text : reported.model_texts) {
        if (!text::trim(text).empty()) texts.push_back(text);
    }
    const std::string manufacturer = text::trim(reported.manufacturer);
    const std::string model = text::trim(reported.model);
    if (!model.empty()) {
        if (!manufacturer.empty()) texts.push_back(manufacturer + " " + model);
        texts.push_back(model);
    }
    return texts;
}

std::string without_blanks(std::string_view text)
{
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const text::Utf8Step step = text::next_utf8(text, pos);
        if (!step.code_point || !text::is_unicode_space(*step.code_point)) out.append(text.substr(pos, step.length));
        pos += step.length;
    }
    return text::to_lower(out);
}

bool has_digit(const std::vector<std::string>& words)
{
    return std::any_of(words.begin(), words.end(), [](const std::string& word) {
        return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    });
}

// A maker's name at the start of a text: the manufacturer's words, and a first word that several
// of the package's names share (the INF's own spelling of its maker).
std::set<std::string> vendor_words_of(const ReportedIdentity& reported, const std::vector<std::string>& models)
{
    std::set<std::string> vendors;
    for (std::string& word : words_of(reported.manufacturer)) vendors.insert(std::move(word));
    std::map<std::string, int> first_words;
    for (const std::string& name : models) {
        const std::vector<std::string> words = words_of(name);
        if (!words.empty() && ++first_words[words.front()] == 2) vendors.insert(words.front());
    }
    return vendors;
}

// The candidates of the best score a rule gives (scores above zero only).
template <typename Score>
Candidates best_of(const Candidates& candidates, Score score)
{
    Candidates best;
    std::size_t best_score = 0;
    for (const std::size_t index : candidates) {
        const std::size_t s = score(index);
        if (s == 0 || s < best_score) continue;
        if (s > best_score) best.clear();
        best_score = s;
        best.push_back(index);
    }
    return best;
}

class Rules {
public:
    Rules(const ReportedIdentity& reported, const std::vector<std::string>& models,
          const std::map<std::string, std::vector<std::string>>& hardware_ids)
        : reported_(reported),
          models_(models),
          hardware_ids_(hardware_ids),
          texts_(texts_of(reported)),
          vendors_(vendor_words_of(reported, models))
    {
        for (const std::string& text : texts_) {
            compact_texts_.push_back(without_blanks(text));
            text_words_.push_back(words_of(text));
            text_cores_.push_back(core_words(text_words_.back(), vendors_));
        }
    }

    bool has_anything() const
    {
        return !texts_.empty() || !text::trim(reported_.manufacturer).empty() ||
               !text::trim(reported_.compatible_id).empty();
    }

    Candidates apply(MatchRule rule, const Candidates& candidates) const
    {
        switch (rule) {
        case MatchRule::device_id:
            return best_of(candidates, [&](std::size_t index) { return device_id_score(index); });
        case MatchRule::model_name:
            return best_of(candidates, [&](std::size_t index) { return model_name_score(index); });
        case MatchRule::normalised_name:
            return best_of(candidates, [&](std::size_t index) { return normalised_name_score(index); });
        }
        return {};
    }

    // The candidates in the page language the answer names, when that leaves any.
    Candidates by_page_language(const Candidates& candidates) const
    {
        PageLanguage named = PageLanguage::none;
        for (const std::vector<std::string>& words : text_words_) {
            named = page_language_of(words);
            if (named != PageLanguage::none) break;
        }
        if (named == PageLanguage::none) named = page_language_of(words_of(reported_.command_set));
        if (named == PageLanguage::none) return candidates;
        Candidates kept;
        for (const std::size_t index : candidates) {
            if (page_language_of(words_of(models_[index])) == named) kept.push_back(index);
        }
        return kept.empty() ? candidates : kept;
    }

private:
    std::size_t device_id_score(std::size_t index) const
    {
        const auto ids = hardware_ids_.find(models_[index]);
        if (ids == hardware_ids_.end()) return 0;
        return static_cast<std::size_t>(
            id_fit(reported_.manufacturer, reported_.model, reported_.compatible_id, ids->second));
    }

    std::size_t model_name_score(std::size_t index) const
    {
        const std::string name = without_blanks(models_[index]);
        return std::find(compact_texts_.begin(), compact_texts_.end(), name) != compact_texts_.end() ? 1 : 0;
    }

    // The length of the name's core: a longer core names a model more exactly ("LaserJet Pro
    // M404dn" before "LaserJet Pro"). A core without a digit is no model number and is taken only
    // when it is all a text's core, never when found inside a longer text.
    std::size_t normalised_name_score(std::size_t index) const
    {
        const std::vector<std::string> core = core_words(words_of(models_[index]), vendors_);
        if (core.empty()) return 0;
        const bool numbered = has_digit(core);
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            if (text_cores_[i] == core || (numbered && occurs_in(core, text_words_[i]))) {
                std::size_t length = 0;
                for (const std::string& word : core) length += word.size();
                return length;
            }
        }
        return 0;
    }

    const ReportedIdentity& reported_;
    const std::vector<std::string>& models_;
    const std::map<std::string, std::vector<std::string>>& hardware_ids_;
    const std::vector<std::string> texts_;
    const std::set<std::string> vendors_;
    std::vector<std::string> compact_texts_;
    std::vector<std::vector<std::string>> text_words_;
    std::vector<std::vector<std::string>> text_cores_;
};

ModelMatch no_match(std::string reason)
{
    ModelMatch match;
    match.reason = std::move(reason);
    return match;
}

}  // namespace

ModelMatch match_model(const ReportedIdentity& reported, const std::vector<std::string>& models,
                       const std::map<std::string, std::vector<std::string>>& hardware_ids)
{
    const Rules rules(reported, models, hardware_ids);
    if (!rules.has_anything()) return no_match("the printer did not say what model it is");

    Candidates candidates(models.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) candidates[i] = i;
    std::optional<MatchRule> deciding;
    for (const MatchRule rule : {MatchRule::device_id, MatchRule::model_name, MatchRule::normalised_name}) {
        Candidates fitting = rules.apply(rule, candidates);
        if (fitting.empty()) continue;
        candidates = std::move(fitting);
        deciding = rule;
        if (candidates.size() == 1) break;
    }
    if (!deciding) return no_match("no model of the package fits what the printer reported");
    if (candidates.size() > 1) candidates = rules.by_page_language(candidates);

    if (candidates.size() == 1) {
        ModelMatch match;
        match.model = models[candidates.front()];
        match.rule = *deciding;
        return match;
    }
    ModelMatch tie = no_match(std::to_string(candidates.size()) + " models fit equally well");
    for (const std::size_t index : candidates) tie.candidates.push_back(models[index]);
    return tie;
}

std::string_view match_rule_text(MatchRule rule)
{
    switch (rule) {
    case MatchRule::device_id:
        return "device ID";
    case MatchRule::model_name:
        return "model name";
    case MatchRule::normalised_name:
        return "normalised name";
    }
    return "device ID";
}

}  // namespace identify
