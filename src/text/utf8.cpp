/*
 * Judges a sequence by its lead byte and the range of its second byte, decoding it in the same
 * pass. utf8_step turns any failure into a one-byte step, so a loop over text moves on.
 * well_formed_prefix instead keeps the kind of failure, so that a reader of chunks can tell a
 * character still to be continued from a bad byte. append_utf8 goes the other way and does not
 * check its input.
 */
#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace brelquin {

Utf8Sequence utf8_sequence(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const unsigned char lead = p[0];
  if (lead < 0x80) return {Utf8Form::complete, 1, lead};

  std::size_t length;
  // C0 and C1 could only start overlong forms, F5 and above would pass U+10FFFF, and 80 to BF only
  // continue a sequence.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return {Utf8Form::ill_formed, 0, 0};
  // The second byte's range is what rules out overlong forms, surrogates
  // and code points past U+10FFFF.
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead == 0xE0) second_low = 0xA0;
  else if (lead == 0xED) second_high = 0x9F;
  else if (lead == 0xF0) second_low = 0x90;
  else if (lead == 0xF4) second_high = 0x8F;

  // The mask keeps the lead's payload bits, 0x0F for three bytes. E2 82 AC gives 0x2, then 0x82,
  // then 0x20AC.
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // Checked byte by byte, so a wrong byte wins over a missing one: E2 82 is cut short, but E2 41
    // is ill-formed.
    if (i >= n) return {Utf8Form::cut_short, 0, 0};
    const unsigned char low = i == 1 ? second_low : 0x80;
    const unsigned char high = i == 1 ? second_high : 0xBF;
    if (p[i] < low || p[i] > high) return {Utf8Form::ill_formed, 0, 0};
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  return {Utf8Form::complete, length, cp};
}

Utf8Step utf8_step(std::string_view text, std::size_t pos) {
  const Utf8Sequence sequence = utf8_sequence(text.substr(pos));
  if (sequence.form != Utf8Form::complete) return {0xFFFD, 1, false};
  return {sequence.cp, sequence.length, true};
}

Utf8Prefix well_formed_prefix(std::string_view bytes) {
  constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Skip ASCII eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      // Copied because p + i may not be aligned for a 64-bit read; byte order does not matter, as
      // the mask is the same in each byte.
      std::memcpy(&word, p + i, sizeof word);
      if (word & high_bits) break;
      i += 8;
    }
    while (i < n && p[i] < 0x80) ++i;
    if (i == n) break;
    const Utf8Sequence sequence = utf8_sequence(bytes.substr(i));
    if (sequence.form != Utf8Form::complete) return {i, sequence.form};
    i += sequence.length;
  }
  return {n, Utf8Form::complete};
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Surrogates are encoded here too; the conversion to Tcl's form relies on it.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace brelquin
