// Splits decoded text into lines. A line ends at "\n", "\r" or "\r\n" (one
// line end); lines are handed on as soon as their end has been read, so a
// progress display redrawn with "\r" arrives as one line per redraw.
//
// A line longer than a bound (64 KiB) is handed on in pieces instead, each
// as a line of its own, cut at a character boundary: a child writing
// without ever ending its line holds at most that much here, and no later
// step has to take in one enormous line at once. Every byte is still handed
// on, in order, and how the text is cut into chunks never changes the lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brelquin {

class LineSplitter {
 public:
  static constexpr std::size_t MAX_LINE_BYTES = 64 * 1024;

  // `max_line_bytes` (at least 4, one UTF-8 character) bounds the lines
  // handed on; tests pass a small one.
  explicit LineSplitter(std::size_t max_line_bytes = MAX_LINE_BYTES);

  // Appends every line `text` completes to `lines`, without its ending. Any
  // byte, NUL included, is an ordinary character. A line longer than the
  // bound becomes pieces: each the longest head of at most the bound that
  // ends before a UTF-8 lead byte (or exactly the bound when no such cut
  // lies within the last three bytes), the last piece what remains.
  void feed(std::string_view text, std::vector<std::string>& lines);

  // End of text: appends the unfinished last line, if it is not empty.
  void finish(std::vector<std::string>& lines);

  // The line read so far, still without an end (since its last piece, for a
  // long one): what a progress display shows while it is being redrawn.
  std::string_view pending() const { return partial_; }

 private:
  // Appends `text` to the unfinished line, handing on a piece whenever the
  // line would grow beyond the bound.
  void extend_partial(std::string_view text, std::vector<std::string>& lines);

  std::size_t max_line_bytes_;
  std::string partial_;           // the line read so far, never above the bound
  bool swallow_newline_ = false;  // the text so far ended in "\r": a "\n" next belongs to it
};

}  // namespace brelquin
