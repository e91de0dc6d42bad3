// The program's one reader of UTF-8: which byte sequences are well formed
// (Unicode's table: no overlong forms, no surrogates, nothing above
// U+10FFFF), stepping through text one character at a time, and the
// well-formed prefix of a chunk that may end inside a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brelquin {

enum class Utf8Form {
  complete,    // a well-formed sequence
  cut_short,   // a well-formed start that needs bytes beyond the text's end
  ill_formed,  // no well-formed sequence starts here
};

// The one sequence at the start of `bytes` (which must not be empty);
// `length` and `cp` are set for a complete one only.
struct Utf8Sequence {
  Utf8Form form;
  std::size_t length;
  char32_t cp;
};
Utf8Sequence utf8_sequence(std::string_view bytes);

// One decoded step through UTF-8 text. `length` is the number of bytes
// consumed (at least 1); `valid` is false for a byte that does not start a
// well-formed sequence (then `cp` is U+FFFD and `length` 1).
struct Utf8Step {
  char32_t cp;
  std::size_t length;
  bool valid;
};
Utf8Step utf8_step(std::string_view text, std::size_t pos);

// How much of `bytes` is well formed, and what stops it there (`complete`
// when nothing does). Fast over ASCII, which most of yt-dlp's output is.
struct Utf8Prefix {
  std::size_t valid;
  Utf8Form end;
};
Utf8Prefix well_formed_prefix(std::string_view bytes);

// Appends the UTF-8 form of `cp` to `out`.
void append_utf8(std::string& out, char32_t cp);

}  // namespace brelquin
