#include "jobs/format_table_reader.h"

#include "text/unicode.h"

namespace brelquin {

namespace {

// An undecodable byte counts as a character that is not white space.
bool white_space_at(std::string_view text, std::size_t pos, std::size_t& length) {
  const Utf8Step step = utf8_step(text, pos);
  length = step.length;
  return step.valid && is_white_space(step.cp);
}

// Length of the line's first word when the line matches ^\S+\s (the word
// starts at the first character and white space follows it), otherwise 0.
std::size_t first_word_length(std::string_view line) {
  std::size_t pos = 0;
  std::size_t length = 0;
  while (pos < line.size()) {
    if (white_space_at(line, pos, length)) return pos;
    pos += length;
  }
  return 0;  // no white space after the word: not a row
}

// A line of yt-dlp's own: its messages ("[download] Downloading item 2 of
// 2", "ERROR: Interrupted by user") follow a table with no blank line
// between them when it lists several videos or is stopped.
bool is_yt_dlp_message(std::string_view line) {
  return line.starts_with('[') || line.starts_with("ERROR:") || line.starts_with("WARNING:");
}

bool is_header_or_rule(std::string_view line) {
  const std::string_view rest = line.substr(leading_white_space(line));
  return rest.starts_with('-') || line.starts_with("ID ");
}

}  // namespace

FormatTableReader::Result FormatTableReader::read(std::string_view line) {
  if (line.find("Available formats") != std::string_view::npos) {
    capture_ = true;
    return {Action::drop, {}};
  }
  if (!capture_) return {Action::show, {}};

  if (leading_white_space(line) == line.size()) {
    capture_ = false;  // a blank line ends the table
    return {Action::drop, {}};
  }
  if (is_yt_dlp_message(line)) {
    capture_ = false;  // so does a message, which is shown as any line outside a table
    return {Action::show, {}};
  }
  if (is_header_or_rule(line)) return {Action::drop, {}};

  const std::size_t word = first_word_length(line);
  if (word == 0) return {Action::drop, {}};
  // A row has something besides its ID: white space alone does not count.
  if (trim_white_space(line.substr(word)).empty()) return {Action::drop, {}};
  return {Action::row, std::string(line.substr(0, word))};
}

}  // namespace brelquin
