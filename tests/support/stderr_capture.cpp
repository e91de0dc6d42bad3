/*
 * Points descriptor 2 at an unlinked temporary file and keeps a duplicate of the old one to
 * restore. Since the swap is made on the descriptor, it catches std::cerr, stdio and direct writes
 * alike.
 */
#include "support/stderr_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>

namespace brelquin {

namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// A file with no name in $TMPDIR (or /tmp): nothing to remove afterwards.
int unnamed_file() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/stderr-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) fail("mkostemp");
  ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

StderrCapture::StderrCapture() : file_(unnamed_file()) {
  // Flushed before the swap, so earlier buffered output still goes to the old destination.
  std::cerr.flush();
  std::fflush(stderr);
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ < 0 || ::dup2(file_, STDERR_FILENO) < 0) {
    // Saved because close may overwrite errno before fail() reads it.
    const int error = errno;
    if (saved_ >= 0) ::close(saved_);
    ::close(file_);
    errno = error;
    fail("redirect standard error");
  }
}

StderrCapture::~StderrCapture() {
  // Pushes buffered text into the file before the old descriptor returns.
  std::cerr.flush();
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  ::close(file_);
}

std::string StderrCapture::text() const {
  std::string text;
  char buffer[4096];
  for (off_t offset = 0;;) {
    // pread uses its own offset; moving the shared file position would change where the next
    // message is written.
    const ssize_t got = ::pread(file_, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail("read captured standard error");
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

}  // namespace brelquin
