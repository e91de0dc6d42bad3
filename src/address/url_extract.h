// Finds the video address in whatever the user pasted or dropped: a bare
// address, a sentence around one, a quoted one, text copied from a chat.
#pragma once

#include <string>
#include <string_view>

namespace brelquin {

// The pattern the scanner in url_extract.cpp implements by hand, matched
// case-insensitively under Unicode case folding. \s is the program's own
// white space (is_white_space). Kept here as the one readable statement of
// what counts as a candidate; no regex engine ever sees it, because
// std::regex knows nothing of Unicode.
inline constexpr std::string_view URL_REGEX = R"((https?://[^\s'"]+))";

// The first address in `raw` (UTF-8), with trailing `)` `.` `,` `]` `;`
// `'` `"` removed, exactly as it stood in the text; empty when the first
// candidate is missing or is not an acceptable http(s) address. Later
// candidates are never tried: guessing past a broken one would pick an
// address the user did not mean.
std::string extract_first_url(std::string_view raw);

}  // namespace brelquin
