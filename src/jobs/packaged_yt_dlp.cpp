/*
 * Compares files by device and inode, and recognises apt's advice by a fixed phrase.
 */
#include "jobs/packaged_yt_dlp.h"

#include <sys/stat.h>

namespace brelquin {

bool same_file(const std::string& path, const std::string& other) {
  struct stat a {};
  struct stat b {};
  if (path.empty() || other.empty() || ::stat(path.c_str(), &a) != 0 ||
      ::stat(other.c_str(), &b) != 0)
    return false;
  // Inode numbers repeat across filesystems, so the device must match too.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool says_installed_via_apt(std::string_view line) {
  return line.find("installed via apt") != std::string_view::npos;
}

}  // namespace brelquin
