#include "process/child_env.h"

#include <unistd.h>

#include <string_view>

namespace brelquin {

const std::array<const char*, 10> _STRIP_VARS = {
    "LD_LIBRARY_PATH", "DYLD_LIBRARY_PATH", "_MEIPASS2",      "PYTHONHOME",  "PYTHONPATH",
    "PYTHONNOUSERSITE", "PYTHONUSERBASE",  "PYTHONEXECUTABLE", "VIRTUAL_ENV", "CONDA_PREFIX",
};

namespace {

constexpr const char* kDefaultPath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
constexpr const char* kDefaultLang = "C.UTF-8";

EnvMap current_environment() {
  EnvMap env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    std::size_t equals = text.find('=');
    // An entry without "=" is malformed and cannot be passed on meaningfully.
    if (equals == std::string_view::npos) continue;
    // First occurrence wins, as getenv would see it.
    env.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  return env;
}

}  // namespace

EnvMap clean_subprocess_env() {
  EnvMap env = current_environment();
  for (const char* name : _STRIP_VARS) env.erase(name);
  env.emplace("PATH", kDefaultPath);  // emplace leaves an existing value alone
  env.emplace("LANG", kDefaultLang);
  return env;
}

}  // namespace brelquin
