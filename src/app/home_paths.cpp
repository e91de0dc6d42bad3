/*
 * Derives the home folder from the environment first and the password database second, trims it,
 * and joins the two target folders onto it.
 */
#include "app/home_paths.h"

#include "text/path_join.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

namespace brelquin {
namespace {

std::optional<std::string> password_database_home() {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  for (;;) {
    struct passwd entry {};
    struct passwd* result = nullptr;
    int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result);
    // ERANGE means the entry did not fit: the buffer doubles and the call is repeated, from 1024
    // bytes up to 1 MiB, after which ERANGE counts as no entry.
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A user without an entry gives rc 0 and a null result, so rc alone is not enough.
    if (rc != 0 || result == nullptr || result->pw_dir == nullptr) return std::nullopt;
    return std::string(result->pw_dir);
  }
}

std::string without_trailing_slashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path.empty() ? "/" : path;
}

std::string home_directory() {
  if (const char* home = std::getenv("HOME")) return without_trailing_slashes(home);
  if (auto home = password_database_home()) return without_trailing_slashes(*home);
  return "~";
}

}  // namespace

HomePaths compute_home_paths() {
  std::string home = home_directory();
  return HomePaths{home, join_path(home, "Desktop"), join_path(home, "Videos")};
}

}  // namespace brelquin
