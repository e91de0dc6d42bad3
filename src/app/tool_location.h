// Finding the yt-dlp executable once at start-up.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brelquin {

// Where yt-dlp is looked for, in order: the standalone build first, then
// the usual installs, then whatever PATH offers.
extern const std::vector<std::string> YT_DLP_CANDIDATES;

// Used when no candidate is found, so error messages name a concrete path.
extern const char* const YT_DLP_FALLBACK;

// The first candidate that resolves to an executable, or nothing.
// An absolute candidate that is an executable regular file is returned as is.
// Otherwise a candidate containing "/" is checked as a path by itself and a
// bare name is searched in this process's PATH (unset PATH: the C library's
// default search path; empty PATH: nothing). A PATH hit is returned as
// "<dir>/<name>", so an empty entry gives the bare name and a relative entry
// a relative path. Empty candidates are skipped.
std::optional<std::string> which_first(const std::vector<std::string>& candidates);

// which_first(YT_DLP_CANDIDATES), or YT_DLP_FALLBACK.
std::string locate_yt_dlp();

}  // namespace brelquin
