#include "app/tool_location.h"
#include "app/search_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

namespace brelquin {

const std::vector<std::string> YT_DLP_CANDIDATES = {
    "/usr/local/bin/yt-dlp_linux",
    "/usr/local/bin/yt-dlp",
    "/usr/bin/yt-dlp",
    "yt-dlp",
};

const char* const YT_DLP_FALLBACK = "/usr/local/bin/yt-dlp_linux";

namespace {

// Used only if confstr has no answer.
constexpr const char* kLastResortSearchPath = "/bin:/usr/bin";

bool is_executable_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// Anything that exists (links followed), may be executed and is not a
// folder: the same test a shell-style command search applies.
bool is_runnable(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string default_search_path() {
  std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return kLastResortSearchPath;
  std::string path(size, '\0');
  ::confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);  // drop the terminating NUL confstr counts
  return path.empty() ? kLastResortSearchPath : path;
}

std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.ends_with('/')) return dir + name;
  return dir + "/" + name;
}

std::optional<std::string> search_command(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (is_runnable(name)) return name;
    return std::nullopt;
  }
  const char* env_path = std::getenv("PATH");
  std::string search_path = env_path != nullptr ? env_path : default_search_path();
  if (search_path.empty()) return std::nullopt;

  std::set<std::string> seen;
  for (const std::string& dir : split_search_path(search_path)) {
    if (!seen.insert(dir).second) continue;
    std::string candidate = join_path(dir, name);
    if (is_runnable(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> which_first(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    if (candidate.front() == '/' && is_executable_regular_file(candidate)) return candidate;
    if (auto found = search_command(candidate)) return found;
  }
  return std::nullopt;
}

std::string locate_yt_dlp() {
  return which_first(YT_DLP_CANDIDATES).value_or(YT_DLP_FALLBACK);
}

}  // namespace brelquin
