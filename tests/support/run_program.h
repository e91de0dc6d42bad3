// Runs a helper program (ffmpeg, ffprobe, a set-up script) to its end and
// collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace brelquin {

struct ProgramResult {
  int status;          // exit status, or minus the signal number
  std::string output;  // standard output and standard error, merged
};

// Runs `program` with `args` (no shell) in this process's environment;
// a bare name is looked up in PATH. Throws when it cannot be started.
ProgramResult run_program(const std::string& program, const std::vector<std::string>& args);

}  // namespace brelquin
