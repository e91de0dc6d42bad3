// What the job tests share: a window whose yt-dlp is a fake /bin/sh script,
// and small readers for the files and processes such fakes leave behind.
#pragma once

#include "support/tk_fixture.h"

#include <sys/types.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace brelquin {

// The whole file, or nullopt when it cannot be opened (not written yet).
inline std::optional<std::string> read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The one-letter state of process `pid` ("R", "S", "Z", ...), or nullopt
// once it is gone (reaped).
inline std::optional<char> process_state(pid_t pid) {
  const auto status = read_text_file("/proc/" + std::to_string(pid) + "/status");
  if (!status) return std::nullopt;
  const std::size_t at = status->find("\nState:");
  if (at == std::string::npos) return std::nullopt;
  const std::size_t letter = status->find_first_not_of(" \t", at + 7);
  if (letter == std::string::npos) return std::nullopt;
  return (*status)[letter];
}

// The number on the "<name>:" line of /proc/<pid>/io, or -1 if unreadable.
inline long long process_io_counter(pid_t pid, const std::string& name) {
  const auto io = read_text_file("/proc/" + std::to_string(pid) + "/io");
  if (!io) return -1;
  const std::size_t at = io->find(name + ":");
  if (at == std::string::npos) return -1;
  return std::stoll(io->substr(at + name.size() + 1));
}

inline long count_lines_equal(const std::vector<std::string>& lines, const std::string& text) {
  return std::count(lines.begin(), lines.end(), text);
}

inline bool any_line_contains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// The lines "<prefix>1" to "<prefix><count>".
inline std::vector<std::string> numbered_lines(const std::string& prefix, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

inline std::vector<std::string> concat(std::vector<std::string> first,
                                       const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class JobTest : public TkTest {
 protected:
  // A fresh HOME holding the fake yt-dlp HOME/bin/yt-dlp (a /bin/sh script
  // with `body`), and the window that runs it. The fake may keep notes in
  // its own folder: "$(dirname "$0")".
  void make_window_running(const std::string& body, const std::string& encoding = "UTF-8") {
    home = std::make_unique<TempDir>();
    const std::string fake = home->write_script("bin/yt-dlp", body);
    make_window(constants_for(home->path(), fake, encoding));
  }

  // A file in the fake's folder.
  std::string note(const std::string& name) const { return home->file("bin/" + name); }

  // Waits for the fake to write its process id into note `name`.
  pid_t wait_for_pid_note(const std::string& name = "pid") {
    std::optional<std::string> text;
    pump_until([&] {
      text = read_text_file(note(name));
      return text && text->find('\n') != std::string::npos;
    });
    return text ? static_cast<pid_t>(std::stol(*text)) : -1;
  }

  // Presses "Update yt-dlp" and pumps until the job's verdict is shown.
  bool run_update() {
    press(widget::btn_update);
    return pump_until([&] { return job_finished(); });
  }

  // From now on every "-text" the status line is configured with is also
  // appended to the Tcl list ::status_texts. The label's widget command is
  // wrapped, so calls from the window's own code are seen too.
  void record_status_texts() {
    call({"rename", tk::Obj::text(widget::status_lbl), "::recorded_status_lbl"});
    call({"proc", tk::Obj::text(widget::status_lbl), "args",
          "if {[lindex $args 0] eq {configure}} {\n"
          "  set i [lsearch -exact $args -text]\n"
          "  if {$i >= 0} { lappend ::status_texts [lindex $args [expr {$i + 1}]] }\n"
          "}\n"
          "uplevel 1 [list ::recorded_status_lbl {*}$args]"});
    call({"set", "::status_texts", ""});
  }
  long recorded_status_count(const std::string& text) const {
    return std::stol(call({"llength", tk::Obj::text(call(
        {"lsearch", "-all", "-inline", "-exact", tk::Obj::text(call({"set", "::status_texts"})),
         tk::Obj::text(text)}))}));
  }
};

inline const std::string UPDATE_OK = "yt-dlp update complete.";
inline const std::string UPDATE_FAILED = "yt-dlp update failed \u2014 see output above.";

}  // namespace brelquin
