/*
 * Rewrites the few byte patterns that differ between the two encodings and copies the rest as it
 * stands. Outbound, a NUL and each valid 4-byte character are replaced; inbound, the same patterns
 * are recognised and undone. Neither direction reports an error.
 */
#include "tk/tcl_text.h"

#include "text/unicode.h"

namespace brelquin::tk {
namespace {

// Testing single bytes is enough, since continuation bytes stay below 0xC0 and so cannot be
// mistaken for a 4-byte lead.
bool needs_change(unsigned char byte) { return byte == 0 || byte >= 0xF0; }

void append_surrogate_pair(std::string& out, char32_t cp) {
  // U+1F600 leaves 0xF600, which splits into 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
  cp -= 0x10000;
  append_utf8(out, 0xD800 + (cp >> 10));
  append_utf8(out, 0xDC00 + (cp & 0x3FF));
}

// Decodes a 3-byte sequence at `pos` as a surrogate, or returns 0.
char32_t surrogate_at(std::string_view text, std::size_t pos) {
  if (pos + 3 > text.size()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  if (b(0) != 0xED || b(1) < 0xA0 || b(1) > 0xBF || (b(2) & 0xC0) != 0x80) return 0;
  // ED A0 BD gives 0xD000 | 0x800 | 0x3D = 0xD83D. The result is at least 0xD800, so 0 is free to
  // mean none.
  return 0xD000 | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

}  // namespace

bool is_tcl_ready(std::string_view utf8) {
  for (const char c : utf8)
    if (needs_change(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string to_tcl_utf(std::string_view utf8) {
  if (is_tcl_ready(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() + 8);
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const unsigned char byte = static_cast<unsigned char>(utf8[pos]);
    if (!needs_change(byte)) {
      out += static_cast<char>(byte);
      ++pos;
      continue;
    }
    if (byte == 0) {
      out += "\xC0\x80";
      ++pos;
      continue;
    }
    const Utf8Step step = utf8_step(utf8, pos);
    if (step.valid) append_surrogate_pair(out, step.cp);
    else out += static_cast<char>(byte);
    pos += step.length;
  }
  return out;
}

std::string from_tcl_utf(std::string_view tcl) {
  std::string out;
  out.reserve(tcl.size());
  std::size_t pos = 0;
  while (pos < tcl.size()) {
    const unsigned char byte = static_cast<unsigned char>(tcl[pos]);
    if (byte == 0xC0 && pos + 1 < tcl.size() && static_cast<unsigned char>(tcl[pos + 1]) == 0x80) {
      out += '\0';
      pos += 2;
      continue;
    }
    const char32_t high = surrogate_at(tcl, pos);
    const char32_t low = high ? surrogate_at(tcl, pos + 3) : 0;
    // A missing second half is 0 and fails the last test. An unpaired half is then copied byte by
    // byte.
    if (high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00) {
      // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      append_utf8(out, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
      pos += 6;
      continue;
    }
    out += static_cast<char>(byte);
    ++pos;
  }
  return out;
}

}  // namespace brelquin::tk
