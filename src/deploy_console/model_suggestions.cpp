#include "deploy_console/model_suggestions.h"

#include <algorithm>
#include <tuple>

#include "text/lower_case.h"
#include "text/utf8.h"
#include "text/whitespace.h"

namespace deploy {

namespace {

std::size_t edit_distance(const std::u32string& a, const std::u32string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::vector<std::string> closest_models(std::string_view name, const std::vector<std::string>& models,
                                        std::size_t limit)
{
    const std::string wanted = text::to_lower(text::trim(name));
    const std::u32string wanted_points = text::to_u32(wanted);
    // (not related, distance, position) sorts nearest first and keeps the models' order in ties.
    std::vector<std::tuple<bool, std::size_t, std::size_t>> ranked;
    for (std::size_t i = 0; i < models.size(); ++i) {
        const std::string model = text::to_lower(models[i]);
        const bool related =
            !wanted.empty() && (model.find(wanted) != std::string::npos || wanted.find(model) != std::string::npos);
        ranked.emplace_back(!related, edit_distance(wanted_points, text::to_u32(model)), i);
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::string> out;
    for (const auto& [unrelated, distance, index] : ranked) {
        if (out.size() == limit) break;
        out.push_back(models[index]);
    }
    return out;
}

}  // namespace deploy
