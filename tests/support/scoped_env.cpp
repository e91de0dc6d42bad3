#include "support/scoped_env.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace brelquin {
namespace {

void set_or_unset(const std::string& name, const std::optional<std::string>& value) {
  int rc = value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  if (rc != 0) throw std::system_error(errno, std::generic_category(), "setenv " + name);
}

}  // namespace

ScopedEnvVar::ScopedEnvVar(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  set_or_unset(name_, value);
}

ScopedEnvVar::~ScopedEnvVar() {
  try {
    set_or_unset(name_, previous_);
  } catch (...) {
    // Only fails for an invalid name, which the constructor already refused.
  }
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& path)
    : previous_(std::filesystem::current_path().string()) {
  if (::chdir(path.c_str()) != 0) {
    throw std::system_error(errno, std::generic_category(), "chdir " + path);
  }
}

ScopedCurrentDir::~ScopedCurrentDir() {
  if (::chdir(previous_.c_str()) != 0) {
    // Nothing better to do in a destructor; later tests will notice.
  }
}

}  // namespace brelquin
