/*
 * Joins by text alone: an absolute `name` still goes after `dir`.
 */
#include "text/path_join.h"

namespace brelquin {

std::string join_path(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && !path.ends_with('/')) path += '/';
  path += name;
  return path;
}

}  // namespace brelquin
