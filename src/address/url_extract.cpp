#include "address/url_extract.h"

#include <utf8proc.h>

#include <optional>

#include "address/url_check.h"
#include "text/unicode.h"

namespace brelquin {
namespace {

// True when `cp` case-folds to the single ASCII lower-case `letter`. Besides
// the ASCII capitals, Unicode folding maps exactly two code points onto
// ASCII letters: U+017F (long s) to "s" and U+212A (Kelvin sign) to "k".
// Asking utf8proc instead of listing them keeps that fact in one place.
bool folds_to(char32_t cp, char letter) {
  if (cp < 0x80) {
    const char lower = (cp >= 'A' && cp <= 'Z') ? static_cast<char>(cp - 'A' + 'a')
                                                : static_cast<char>(cp);
    return lower == letter;
  }
  utf8proc_int32_t folded[4];
  int unused_boundclass = 0;
  const utf8proc_ssize_t count = utf8proc_decompose_char(
      static_cast<utf8proc_int32_t>(cp), folded, 4, UTF8PROC_CASEFOLD, &unused_boundclass);
  return count == 1 && folded[0] == static_cast<utf8proc_int32_t>(letter);
}

// Bytes taken by a character at `pos` that folds to `letter`; 0 if none.
std::size_t folded_letter_at(std::string_view text, std::size_t pos, char letter) {
  if (pos >= text.size()) return 0;
  const Utf8Step step = utf8_step(text, pos);
  return step.valid && folds_to(step.cp, letter) ? step.length : 0;
}

// Matches "http", an optional "s", and "://" at `start`; returns the
// position after "://", or nothing.
std::optional<std::size_t> match_scheme(std::string_view text, std::size_t start) {
  std::size_t pos = start;
  for (const char letter : {'h', 't', 't', 'p'}) {
    const std::size_t length = folded_letter_at(text, pos, letter);
    if (length == 0) return std::nullopt;
    pos += length;
  }
  // Taking the optional "s" whenever it is there never loses a match: if
  // "://" does not follow it, "://" cannot start at the "s" either.
  pos += folded_letter_at(text, pos, 's');
  if (text.substr(pos).substr(0, 3) != "://") return std::nullopt;
  return pos + 3;
}

// A character that ends a candidate. Invalid bytes do not: they are kept
// as part of the address, like any other character that is not a space.
bool ends_candidate(const Utf8Step& step) {
  if (!step.valid) return false;
  return step.cp == '\'' || step.cp == '"' || is_white_space(step.cp);
}

// Position just past the run of address characters starting at `pos`.
std::size_t end_of_address_run(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const Utf8Step step = utf8_step(text, pos);
    if (ends_candidate(step)) break;
    pos += step.length;
  }
  return pos;
}

// The leftmost match of URL_REGEX in `text`, if any.
std::optional<std::string_view> first_candidate(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (const auto after_scheme = match_scheme(text, pos)) {
      const std::size_t end = end_of_address_run(text, *after_scheme);
      if (end > *after_scheme) return text.substr(pos, end - pos);
    }
    pos += utf8_step(text, pos).length;
  }
  return std::nullopt;
}

// Sentence punctuation and closing quotes that so often follow a pasted
// address are not part of it.
std::string_view strip_trailing_punctuation(std::string_view candidate) {
  constexpr std::string_view kTrailing = ").,];'\"";
  while (!candidate.empty() && kTrailing.find(candidate.back()) != std::string_view::npos) {
    candidate.remove_suffix(1);
  }
  return candidate;
}

}  // namespace

std::string extract_first_url(std::string_view raw) {
  if (raw.empty()) return {};
  const auto candidate = first_candidate(trim_white_space(raw));
  if (!candidate) return {};
  const std::string_view address = strip_trailing_punctuation(*candidate);
  return is_accepted_url(address) ? std::string(address) : std::string();
}

}  // namespace brelquin
