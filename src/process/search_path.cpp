/*
 * Finds a command by trying its name in each folder of a colon-separated list and taking the first
 * file that passes. search_command picks the list, splits it and tests candidates in order;
 * can_run applies the same test to one path already known.
 */
#include "process/search_path.h"

#include "text/path_join.h"

#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace brelquin {
namespace {

// Only if confstr has no answer.
constexpr const char* kLastResortSearchPath = "/bin:/usr/bin";

bool is_hit(const struct stat& info, CommandSearch::Runnable runnable) {
  if (runnable == CommandSearch::Runnable::regular_file) return S_ISREG(info.st_mode);
  return !S_ISDIR(info.st_mode);
}

}  // namespace

bool can_run(const std::string& path, CommandSearch::Runnable runnable) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && is_hit(info, runnable) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> split_search_path(const std::string& path) {
  std::vector<std::string> dirs;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = path.find(':', start);
    // After the last colon, colon is npos and the huge count makes substr run to the end. ":/bin:"
    // gives "", "/bin" and "", and an empty string gives one empty entry.
    dirs.push_back(path.substr(start, colon - start));
    if (colon == std::string::npos) return dirs;
    start = colon + 1;
  }
}

std::string default_search_path() {
  const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return kLastResortSearchPath;
  std::string path(size, '\0');
  ::confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);  // confstr counts the terminating NUL
  return path.empty() ? kLastResortSearchPath : path;
}

SearchResult search_command(const std::string& name, const std::optional<std::string>& path,
                            CommandSearch rules) {
  const std::string folders = path ? *path : default_search_path();
  SearchResult result;
  if (folders.empty() && rules.empty_path == CommandSearch::EmptyPath::finds_nothing)
    return result;
  std::set<std::string> seen;
  for (const std::string& dir : split_search_path(folders)) {
    // Compared as spelled, so "/bin" and "/bin/" are both tried.
    if (!seen.insert(dir).second) continue;
    std::string candidate = join_path(dir, name);
    struct stat info {};
    if (::stat(candidate.c_str(), &info) != 0) continue;
    if (is_hit(info, rules.runnable) && ::access(candidate.c_str(), X_OK) == 0) {
      result.found = std::move(candidate);
      return result;
    }
    // The search goes on, so a hit in a later folder can still come back with this flag set.
    result.saw_unusable = true;
  }
  return result;
}

}  // namespace brelquin
