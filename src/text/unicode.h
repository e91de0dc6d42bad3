// Small Unicode helpers shared by the address extractor, the format-table
// reader and the window: the program's own notion of white space and the
// "safe text" fallback for texts the toolkit refuses.
#pragma once

#include "text/utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace brelquin {

// The 29 white-space characters the program trims, splits and matches on:
// U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
// U+200B and U+FEFF are deliberately not white space.
bool is_white_space(char32_t cp);

// Length in bytes of the white space at the start / end of `text`.
std::size_t leading_white_space(std::string_view text);
std::size_t trailing_white_space(std::string_view text);

// `text` without leading and trailing white space.
std::string_view trim_white_space(std::string_view text);

// `text` with every byte that is not part of well-formed UTF-8 (including
// encoded surrogates) replaced by "?".
std::string safe_text(std::string_view text);

}  // namespace brelquin
