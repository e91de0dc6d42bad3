// Fuzzes FormatTableReader over arbitrary lines: every row's format ID must
// be the first word of its line, followed by white space, and hold none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "jobs/format_table_reader.h"
#include "text/unicode.h"

namespace {

// Steps by decoded character, not by byte, so white space of several bytes is seen too. Invalid
// sequences are stepped over.
bool holds_white_space(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const brelquin::Utf8Step step = brelquin::utf8_step(text, pos);
    if (step.valid && brelquin::is_white_space(step.cp)) return true;
    pos += step.length;
  }
  return false;
}

// For the line "137 mp4", "137" passes, but "13" fails because a "7" follows it. The size check
// comes first, so utf8_step has a byte to read at id.size().
bool is_first_word(std::string_view line, std::string_view id) {
  if (id.empty() || !line.starts_with(id) || line.size() == id.size()) return false;
  const brelquin::Utf8Step next = brelquin::utf8_step(line, id.size());
  return next.valid && brelquin::is_white_space(next.cp) && !holds_white_space(id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // One reader takes all lines of an input, so what it keeps from earlier lines is tested too.
  brelquin::FormatTableReader reader;
  while (true) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    const brelquin::FormatTableReader::Result result = reader.read(line);
    if (result.action == brelquin::FormatTableReader::Action::row) {
      if (!is_first_word(line, result.fmt_id)) std::abort();
      if (line.starts_with("ID ") || line.starts_with('-')) std::abort();
      if (brelquin::trim_white_space(line.substr(result.fmt_id.size())).empty()) std::abort();
    } else if (!result.fmt_id.empty()) {
      // A result other than a row must carry no format ID.
      std::abort();
    }
    // Leaving here matters: npos + 1 wraps to 0, so nothing would be removed and the loop would
    // never end.
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return 0;
}
