/*
 * Decides whether a name lies inside a folder, first as text and then on the disk. Both names are
 * made absolute and freed of ".." so that they can be compared as strings; then the components
 * below the folder are looked at one by one, and links among them are resolved. The path given
 * back is the textual one, with its links unresolved.
 */
#include "desktop/file_in_folder.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace brelquin {
namespace {

std::string working_directory() {
  std::string cwd(PATH_MAX, '\0');
  // Without a working directory, relative names are read from the root, so the result is still
  // absolute.
  if (!::getcwd(cwd.data(), cwd.size())) return "/";
  cwd.resize(std::strlen(cwd.c_str()));
  return cwd;
}

// The resolved form of an existing `path`; nothing when it cannot be had.
std::optional<std::string> real_path(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string result(resolved);
  ::free(resolved);
  return result;
}

// `path` is `folder` or lies below it; both lexically normal.
bool at_or_below(std::string_view path, std::string_view folder) {
  if (path == folder) return true;
  if (folder == "/") return true;
  // The slash check keeps "/v/clips2" from counting as below "/v/clips". The root has its own case
  // above because its slash is already part of the prefix.
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

}  // namespace

std::string lexically_normal(std::string_view path, std::string_view cwd) {
  std::string whole;
  if (!path.starts_with('/')) {
    whole = cwd;
    whole += '/';
  }
  whole += path;
  // The parts are views into `whole`, which must not change from here on. With cwd "/home/u",
  // "../b/./c" drops "u" and gives "/home/b/c".
  std::vector<std::string_view> parts;
  const std::string_view view(whole);
  std::size_t start = 0;
  while (start <= view.size()) {
    std::size_t end = view.find('/', start);
    if (end == std::string_view::npos) end = view.size();
    const std::string_view part = view.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string normal;
  for (const std::string_view part : parts) {
    normal += '/';
    normal += part;
  }
  return normal.empty() ? "/" : normal;
}

std::optional<std::string> file_in_folder(std::string_view name, std::string_view folder) {
  if (name.empty() || folder.empty() || name.find('\0') != std::string_view::npos ||
      folder.find('\0') != std::string_view::npos)
    return std::nullopt;
  const std::string cwd = working_directory();
  const std::string file = lexically_normal(name, cwd);
  const std::string base = lexically_normal(folder, cwd);
  if (file == base || !at_or_below(file, base)) return std::nullopt;
  // Each component below the folder, from the first: a link among them
  // may lead anywhere.
  std::optional<std::string> real_base;
  // `slash` is the one before the component being looked at. For base "/v" and file "/v/a/b.mp4"
  // the prefixes are "/v/a" and then "/v/a/b.mp4".
  for (std::size_t slash = base == "/" ? 0 : base.size(); slash != std::string::npos;
       slash = file.find('/', slash + 1)) {
    const std::string prefix = file.substr(0, file.find('/', slash + 1));
    struct stat status {};
    // lstat() describes the link itself; stat() would follow it and hide it from the check below.
    if (::lstat(prefix.c_str(), &status) != 0) {
      if (errno == ENOENT) break;  // nor anything below it
      return std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) continue;
    // The folder may be reached through a link, so it is resolved as well before comparing. A link
    // whose target does not exist has no resolved form and refuses the name.
    if (!real_base) real_base = real_path(base);
    const std::optional<std::string> target = real_path(prefix);
    if (!real_base || !target || !at_or_below(*target, *real_base)) return std::nullopt;
  }
  return file;
}

}  // namespace brelquin
