/*
 * Creates a uniquely named folder, fills it with files and scripts, and deletes the tree in the
 * destructor. Paths come from joining the folder's path and a relative name without checks, and
 * write_script goes through write_file, so both report errors the same way. A failed open, write,
 * fchmod or close becomes a std::system_error, while the destructor swallows errors.
 */
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace brelquin {
namespace {

[[noreturn]] void throw_errno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

std::string temp_root() {
  const char* tmpdir = std::getenv("TMPDIR");
  return (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
}

// One write may take fewer bytes than asked. With 10 bytes to go and 4 taken, the next call starts
// at offset 4 and asks for 6. Empty contents make no call at all.
void write_all(int fd, const std::string& contents, const std::string& path) {
  std::size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno("write " + path);
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = temp_root() + "/brelquin-test-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy; the final
  // name is then read from the buffer, not from pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) throw_errno("mkdtemp " + pattern);
  path_ = buffer.data();
}

TempDir::~TempDir() {
  // Tests may leave read-only files or folders behind; remove_all copes as root
  // and otherwise we would rather leak a temp folder than throw here.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& relative) const {
  return path_ + "/" + relative;
}

std::string TempDir::make_dir(const std::string& relative) const {
  std::string full = file(relative);
  std::filesystem::create_directories(full);
  return full;
}

std::string TempDir::write_file(const std::string& relative, const std::string& contents,
                                mode_t mode) const {
  std::string full = file(relative);
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw_errno("open " + full);
  try {
    write_all(fd, contents, full);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // fchmod, not the open mode, so the umask cannot take bits away.
  if (::fchmod(fd, mode) != 0) {
    // close may overwrite errno, so the value fchmod left is kept for the exception.
    int saved = errno;
    ::close(fd);
    errno = saved;
    throw_errno("fchmod " + full);
  }
  // Some file systems report a failed write only at close.
  if (::close(fd) != 0) throw_errno("close " + full);
  return full;
}

std::string TempDir::write_script(const std::string& relative, const std::string& body,
                                  mode_t mode) const {
  return write_file(relative, "#!/bin/sh\n" + body, mode);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace brelquin
