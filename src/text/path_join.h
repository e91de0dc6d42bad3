// Joining a folder and a name into a path: the one rule for the home
// folders, the output template and the command searches.
#pragma once

#include <string>
#include <string_view>

namespace brelquin {

// `name` inside `dir` with one "/" between them ("/" already ending `dir`
// is not doubled). An empty `dir`, the current folder in a search path,
// gives `name` itself.
std::string join_path(std::string_view dir, std::string_view name);

}  // namespace brelquin
