// Splitting a PATH-style search path, shared by the start-up look-up of
// yt-dlp and the look-up in a child's own environment.
#pragma once

#include <string>
#include <vector>

namespace brelquin {

// The entries of `path` between colons, in order; empty entries are kept
// (they stand for the current folder).
std::vector<std::string> split_search_path(const std::string& path);

}  // namespace brelquin
