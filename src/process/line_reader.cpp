#include "process/line_reader.h"

#include <utility>

namespace brelquin {

LineReader::LineReader(std::string encoding, std::size_t max_line_bytes)
    : decoder_(std::move(encoding)), splitter_(max_line_bytes) {}

bool LineReader::feed(std::string_view bytes, std::vector<std::string>& lines) {
  if (failed_) return false;
  decoded_.clear();
  const bool ok = decoder_.feed(bytes, decoded_);
  // The decoder appended everything before a bad byte, so the lines it
  // completes are handed on; the splitter's unfinished line is never
  // finished, which drops it.
  splitter_.feed(decoded_, lines);
  failed_ = !ok;
  return ok;
}

bool LineReader::finish(std::vector<std::string>& lines) {
  if (failed_) return false;
  decoded_.clear();
  failed_ = !decoder_.finish(decoded_);
  splitter_.feed(decoded_, lines);
  if (failed_) return false;
  splitter_.finish(lines);
  return true;
}

}  // namespace brelquin
