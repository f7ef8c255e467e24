#include <gtest/gtest.h>

#include "deploy_console/model_suggestions.h"

namespace {

TEST(ModelSuggestions, RelatedNamesFirstThenByDistance)
{
    const std::vector<std::string> models{"Zorvane Colour 300", "Zorvane Mono 5", "Zorvane Mono 50", "Office Jet",
                                          "ÄRZTE Mono"};
    // A name that is part of several models: those, nearest first; the others after them, nearest
    // first too (the other script's "Mono" is closer than the vendor's own colour model).
    EXPECT_EQ(deploy::closest_models("zorvane mono", models, 4),
              (std::vector<std::string>{"Zorvane Mono 5", "Zorvane Mono 50", "ÄRZTE Mono", "Zorvane Colour 300"}));
    // A typo relates to nothing: the edit distance alone decides.
    EXPECT_EQ(deploy::closest_models("Zorvane Mnoo 5", models, 1), std::vector<std::string>{"Zorvane Mono 5"});
    // Letter case is ignored beyond ASCII.
    EXPECT_EQ(deploy::closest_models("ärzte", models, 1), std::vector<std::string>{"ÄRZTE Mono"});
    EXPECT_EQ(deploy::closest_models("x", {}, 5), std::vector<std::string>{});
}

}  // namespace
