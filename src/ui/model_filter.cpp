#include "ui/model_filter.h"

#include "text/whitespace.h"
#include "text/lower_case.h"

namespace ui {

std::vector<std::string> filter_models(const std::vector<std::string>& models, std::string_view search_text)
{
    const std::string term = text::to_lower(text::trim(search_text));
    std::vector<std::string> out;
    for (const std::string& model : models) {
        if (text::to_lower(model).find(term) != std::string::npos) out.push_back(model);
    }
    return out;
}

}  // namespace ui
