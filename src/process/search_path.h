// The program's one command search through a PATH-style list of folders:
// at start-up for yt-dlp in our own PATH, and before each run for a bare
// yt-dlp name in the child's PATH.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brelquin {

// The entries of `path` between colons, in order; empty entries are kept
// (they stand for the current folder).
std::vector<std::string> split_search_path(const std::string& path);

// Where commands are looked for when no PATH is set at all: the C library's
// default search path (confstr(_CS_PATH), "/bin:/usr/bin" on glibc), as
// execvp uses it.
std::string default_search_path();

struct CommandSearch {
  // What a PATH that is set but empty means: the start-up look-up finds
  // nothing there, while exec (and so the child's look-up) reads it as the
  // current folder.
  enum class EmptyPath { finds_nothing, current_folder };
  // What counts as a hit: anything but a folder that may be executed (a
  // shell's command search), or only a regular file (what exec can run).
  enum class Runnable { not_a_folder, regular_file };

  EmptyPath empty_path;
  Runnable runnable;
};

// True when `path` exists (links followed), is what `runnable` asks for and
// may be executed by us.
bool can_run(const std::string& path, CommandSearch::Runnable runnable);

struct SearchResult {
  std::optional<std::string> found;  // join_path(folder, name) of the first hit
  bool saw_unusable = false;         // something of that name was seen but not taken
};

// Looks the bare command `name` up in the folders of `path` (nullopt: PATH
// unset, so default_search_path()), in order, each distinct folder once.
SearchResult search_command(const std::string& name, const std::optional<std::string>& path,
                            CommandSearch rules);

}  // namespace brelquin
