// Reading X properties of a top-level window through the xprop and xwininfo
// tools, as a user's session would see them.
#pragma once

#include <cstdio>
#include <regex>
#include <stdexcept>
#include <string>

namespace brelquin {

// Standard output of a shell command the test wrote itself.
inline std::string command_output(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "re");
  if (!pipe) throw std::runtime_error("popen failed: " + command);
  std::string output;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

// The X window that carries a top-level's properties: Tk's wrapper, the
// parent of the window `winfo id` names.
inline std::string wrapper_of(const std::string& window_id) {
  const std::string tree = command_output("xwininfo -tree -id " + window_id);
  std::smatch match;
  if (!std::regex_search(tree, match, std::regex("Parent window id: (0x[0-9a-f]+)")))
    throw std::runtime_error("no parent in: " + tree);
  return match[1];
}

// `property` of the top-level whose `winfo id` is `window_id`, as xprop prints it.
inline std::string x_property(const std::string& window_id, const char* property) {
  return command_output("xprop -id " + wrapper_of(window_id) + " " + property);
}

}  // namespace brelquin
