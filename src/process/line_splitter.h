// Splits decoded text into lines. A line ends at "\n", "\r" or "\r\n" (one
// line end); lines are handed on as soon as their end has been read, so a
// progress display redrawn with "\r" arrives as one line per redraw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brelquin {

class LineSplitter {
 public:
  // Appends every line `text` completes to `lines`, without its ending. Any
  // byte, NUL included, is an ordinary character.
  void feed(std::string_view text, std::vector<std::string>& lines);

  // End of text: appends the unfinished last line, if it is not empty.
  void finish(std::vector<std::string>& lines);

 private:
  std::string partial_;           // the line read so far, still without an end
  bool swallow_newline_ = false;  // the text so far ended in "\r": a "\n" next belongs to it
};

}  // namespace brelquin
