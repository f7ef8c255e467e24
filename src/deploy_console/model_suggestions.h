#pragma once
// The package's models nearest to a name that is not among them, for the message that refuses it:
// a deployment's command line is typed once and run on many machines, so a near miss must say what
// was meant.

#include <string>
#include <string_view>
#include <vector>

namespace deploy {

// At most `limit` models, nearest first: those that contain the name or are contained in it
// (letter case ignored) before the rest, each group by edit distance over code points, ties by the
// models' order.
std::vector<std::string> closest_models(std::string_view name, const std::vector<std::string>& models,
                                        std::size_t limit = 5);

}  // namespace deploy
