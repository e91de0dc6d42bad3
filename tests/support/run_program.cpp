/*
 * Spawns the program with the environment from clean_subprocess_env(), reads until read() returns
 * 0 and only then waits, so a child that prints a lot is not left blocked on its output.
 */
#include "support/run_program.h"

#include "process/child_env.h"
#include "process/child_process.h"

#include <array>

namespace brelquin {

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args) {
  ChildProcess child = ChildProcess::spawn(program, args, clean_subprocess_env());
  ProgramResult result{-1, {}};
  std::array<char, 64 * 1024> buffer;
  while (const std::size_t count = child.read(buffer.data(), buffer.size()))
    result.output.append(buffer.data(), count);
  result.status = child.wait();
  return result;
}

}  // namespace brelquin
