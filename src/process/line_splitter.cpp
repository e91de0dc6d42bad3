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

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

LineSplitter::LineSplitter(std::size_t max_line_bytes)
    : max_line_bytes_(std::max<std::size_t>(max_line_bytes, 4)) {}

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
    if (partial_.empty() && piece.size() <= max_line_bytes_) {
      lines.emplace_back(piece);
    } else {
      extend_partial(piece, lines);
      lines.push_back(std::move(partial_));
      partial_.clear();
    }
    pos = end + 1;
    if (text[end] == '\r') {
      if (pos == text.size()) swallow_newline_ = true;
      else if (text[pos] == '\n') ++pos;
    }
  }
  extend_partial(text.substr(pos), lines);
}

void LineSplitter::extend_partial(std::string_view text, std::vector<std::string>& lines) {
  while (partial_.size() + text.size() > max_line_bytes_) {
    // The line so far is partial_ followed by text; cut it before the lead
    // byte nearest the bound, looking back at most three bytes.
    const auto byte_at = [&](std::size_t i) {
      return i < partial_.size() ? partial_[i] : text[i - partial_.size()];
    };
    std::size_t cut = max_line_bytes_;
    while (cut > max_line_bytes_ - 3 && is_continuation_byte(byte_at(cut))) --cut;
    if (is_continuation_byte(byte_at(cut))) cut = max_line_bytes_;

    if (cut <= partial_.size()) {
      lines.push_back(partial_.substr(0, cut));
      partial_.erase(0, cut);
    } else {
      const std::size_t taken = cut - partial_.size();
      partial_.append(text.substr(0, taken));
      lines.push_back(std::move(partial_));
      partial_.clear();
      text.remove_prefix(taken);
    }
  }
  partial_.append(text);
}

void LineSplitter::finish(std::vector<std::string>& lines) {
  if (!partial_.empty()) lines.push_back(std::move(partial_));
  partial_.clear();
  swallow_newline_ = false;
}

}  // namespace brelquin
