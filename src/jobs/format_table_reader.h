// Reads yt-dlp's "-F" listing one line at a time and tells which lines are
// format rows (and their format ID), which go to the output pane, and which
// (the table's announcement, header, rules and end) are shown nowhere.
#pragma once

#include <string>
#include <string_view>

namespace brelquin {

class FormatTableReader {
 public:
  enum class Action {
    show,  // outside a table: the line goes to the output pane
    row,   // a format row; fmt_id holds its ID
    drop,  // shown nowhere
  };
  struct Result {
    Action action;
    std::string fmt_id;  // only for Action::row
  };

  // Classifies the next line of the output (without its line end). A line
  // containing "Available formats" starts a table; a blank line ends it, and
  // so does a line of yt-dlp's own (one beginning with "[", "ERROR:" or
  // "WARNING:"), which goes to the output pane.
  Result read(std::string_view line);

  // True while inside a format table.
  bool capturing() const { return capture_; }

 private:
  bool capture_ = false;  // between "Available formats" and the table's end
};

}  // namespace brelquin
