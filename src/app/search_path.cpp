/*
 * Cuts a string at its colons in one pass, so n colons give n + 1 entries.
 */
#include "app/search_path.h"

namespace brelquin {

std::vector<std::string> split_search_path(const std::string& path) {
  std::vector<std::string> dirs;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = path.find(':', start);
    // With no colon left the count is huge and substr stops at the end.
    dirs.push_back(path.substr(start, colon - start));
    if (colon == std::string::npos) return dirs;
    start = colon + 1;
  }
}

}  // namespace brelquin
