// The child's output bytes in, its lines (UTF-8, without line ends) out:
// a StreamDecoder followed by a LineSplitter. How the bytes are cut into
// chunks never changes the lines or the error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "process/line_splitter.h"
#include "process/stream_decoder.h"

namespace brelquin {

class LineReader {
 public:
  explicit LineReader(std::string encoding);

  // Appends the lines `bytes` completes. At an undecodable byte the lines
  // completed before it are still appended, the unfinished line before it is
  // dropped, and the result is false; from then on every call appends
  // nothing and returns false.
  bool feed(std::string_view bytes, std::vector<std::string>& lines);

  // End of output: appends the unfinished last line, if not empty. False if
  // the output ends inside a character (or failed earlier).
  bool finish(std::vector<std::string>& lines);

  // The decoder's one-line description of the failure; empty without one.
  const std::string& error() const { return decoder_.error(); }

 private:
  StreamDecoder decoder_;
  LineSplitter splitter_;
  std::string decoded_;  // reused between calls to spare allocations
  bool failed_ = false;
};

}  // namespace brelquin
