// The child's output bytes in, its lines (UTF-8, without line ends) out:
// a StreamDecoder followed by a LineSplitter, so a line longer than the
// splitter's bound arrives in pieces. How the bytes are cut into chunks
// never changes the lines or the error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "process/line_splitter.h"
#include "process/stream_decoder.h"

namespace brelquin {

class LineReader {
 public:
  explicit LineReader(std::string encoding,
                      std::size_t max_line_bytes = LineSplitter::MAX_LINE_BYTES);

  // Appends the lines `bytes` completes. At an undecodable byte the lines
  // completed before it are still appended, the unfinished line before it
  // (what of it was not yet handed on as pieces) is dropped, and the result
  // is false; from then on every call appends nothing and returns false.
  bool feed(std::string_view bytes, std::vector<std::string>& lines);

  // End of output: appends the unfinished last line, if not empty. False if
  // the output ends inside a character (or failed earlier).
  bool finish(std::vector<std::string>& lines);

  // The decoder's one-line description of the failure; empty without one.
  const std::string& error() const { return decoder_.error(); }

  // The unfinished line read so far (LineSplitter::pending); empty after a
  // failure.
  std::string_view pending() const { return failed_ ? std::string_view() : splitter_.pending(); }

 private:
  StreamDecoder decoder_;
  LineSplitter splitter_;
  std::string decoded_;  // reused between calls to spare allocations
  bool failed_ = false;
};

}  // namespace brelquin
