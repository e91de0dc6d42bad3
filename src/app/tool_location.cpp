/*
 * Resolves a list of names and paths to the first one that can be run, handing bare names to the
 * shared PATH search and testing paths directly.
 */
#include "app/tool_location.h"

#include "process/search_path.h"

#include <cstdlib>

namespace brelquin {

const std::vector<std::string> YT_DLP_CANDIDATES = {
    "/usr/local/bin/yt-dlp_linux",
    "/usr/local/bin/yt-dlp",
    "/usr/bin/yt-dlp",
    "yt-dlp",
};

const char* const YT_DLP_FALLBACK = "/usr/local/bin/yt-dlp_linux";

namespace {

using Runnable = CommandSearch::Runnable;

std::optional<std::string> find_command(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (can_run(name, Runnable::not_a_folder)) return name;
    return std::nullopt;
  }
  // An unset PATH stays nullopt, distinct from an empty one, because the search treats the two
  // differently.
  std::optional<std::string> path;
  if (const char* env_path = std::getenv("PATH")) path = env_path;
  return search_command(name, path, {CommandSearch::EmptyPath::finds_nothing, Runnable::not_a_folder})
      .found;
}

}  // namespace

std::optional<std::string> which_first(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    // An absolute path that fails here is not yet rejected: find_command tests it again with
    // not_a_folder.
    if (candidate.front() == '/' && can_run(candidate, Runnable::regular_file)) return candidate;
    if (auto found = find_command(candidate)) return found;
  }
  return std::nullopt;
}

std::string locate_yt_dlp() {
  // The fallback is returned without a check, so the result may name a file that does not exist.
  return which_first(YT_DLP_CANDIDATES).value_or(YT_DLP_FALLBACK);
}

}  // namespace brelquin
