#include "process/line_splitter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace brelquin {

namespace {

// Position of the first `c` in `text` at or after `from`, or text.size().
std::size_t find_byte(std::string_view text, std::size_t from, char c) {
  const void* hit = std::memchr(text.data() + from, c, text.size() - from);
  return hit ? static_cast<const char*>(hit) - text.data() : text.size();
}

}  // namespace

void LineSplitter::feed(std::string_view text, std::vector<std::string>& lines) {
  if (text.empty()) return;
  std::size_t pos = 0;
  if (swallow_newline_ && text.front() == '\n') pos = 1;
  swallow_newline_ = false;

  // The next "\n" and the next "\r" are tracked apart, each found with
  // memchr, so text without "\r" is scanned for it once, not once per line.
  std::size_t next_newline = find_byte(text, pos, '\n');
  std::size_t next_return = find_byte(text, pos, '\r');
  while (true) {
    if (next_newline < pos) next_newline = find_byte(text, pos, '\n');
    if (next_return < pos) next_return = find_byte(text, pos, '\r');
    const std::size_t end = std::min(next_newline, next_return);
    if (end == text.size()) break;

    const std::string_view piece = text.substr(pos, end - pos);
    if (partial_.empty()) {
      lines.emplace_back(piece);
    } else {
      partial_.append(piece);
      lines.push_back(std::move(partial_));
      partial_.clear();
    }
    pos = end + 1;
    if (text[end] == '\r') {
      if (pos == text.size()) swallow_newline_ = true;
      else if (text[pos] == '\n') ++pos;
    }
  }
  partial_.append(text.substr(pos));
}

void LineSplitter::finish(std::vector<std::string>& lines) {
  if (!partial_.empty()) lines.push_back(std::move(partial_));
  partial_.clear();
  swallow_newline_ = false;
}

}  // namespace brelquin
