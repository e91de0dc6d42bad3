/*
 * Walks text through utf8_step, so an invalid byte counts as one character that is not white
 * space. Trimming measures both ends with that same test and only narrows the view, which still
 * points into the caller's text. safe_text alone builds a new string.
 */
#include "text/unicode.h"

namespace brelquin {

bool is_white_space(char32_t cp) {
  if (cp <= 0x20) return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20);
  switch (cp) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::size_t leading_white_space(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Step step = utf8_step(text, pos);
    if (!step.valid || !is_white_space(step.cp)) break;
    pos += step.length;
  }
  return pos;
}

std::size_t trailing_white_space(std::string_view text) {
  // Walk forward (UTF-8 cannot be decoded reliably backwards when invalid)
  // and remember where the last run of white space began.
  std::size_t pos = 0;
  // For "a b" followed by two spaces, run_start becomes 1, then 3, and the result is 5 - 3 = 2.
  std::size_t run_start = 0;
  bool in_run = false;
  while (pos < text.size()) {
    const Utf8Step step = utf8_step(text, pos);
    const bool space = step.valid && is_white_space(step.cp);
    if (space && !in_run) run_start = pos;
    in_run = space;
    pos += step.length;
  }
  return in_run ? text.size() - run_start : 0;
}

std::string_view trim_white_space(std::string_view text) {
  // The suffix is measured on what this leaves: blank text is already empty by then, so its bytes
  // are not removed twice.
  text.remove_prefix(leading_white_space(text));
  text.remove_suffix(trailing_white_space(text));
  return text;
}

std::string safe_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Step step = utf8_step(text, pos);
    if (step.valid) out.append(text.substr(pos, step.length));
    else out += '?';
    pos += step.length;
  }
  return out;
}

}  // namespace brelquin
