// The environment every yt-dlp child gets: ours, less the variables that
// would mislead it, with a usable PATH and LANG.
#pragma once

#include <array>
#include <map>
#include <string>

namespace brelquin {

using EnvMap = std::map<std::string, std::string>;

// Variables a bundled or virtual-env launch may have set for itself; they
// would break a Python-based yt-dlp started from us.
extern const std::array<const char*, 10> _STRIP_VARS;

// A copy of this process's environment for child processes: _STRIP_VARS
// removed, PATH given a standard value only when absent (an empty PATH
// stays) and LANG set to C.UTF-8 only when absent. A fresh map on each call.
EnvMap clean_subprocess_env();

}  // namespace brelquin
