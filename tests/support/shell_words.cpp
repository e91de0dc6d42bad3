/*
 * Builds /bin/sh fragments and reads back what they wrote. record_args_to and recorded_args share
 * one format, each argument followed by NUL, so a change to one needs the other changed too.
 */
#include "support/shell_words.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace brelquin {

std::string sh_quote(std::string_view text) {
  std::string word = "'";
  for (const char c : text) {
    // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
    if (c == '\'') word += "'\\''";
    else word += c;
  }
  return word + "'";
}

std::string printf_octal(std::string_view bytes) {
  std::string format;
  format.reserve(bytes.size() * 4);
  for (const char c : bytes) {
    char escape[8];
    // The cast keeps bytes above 127 from turning negative: 0xFF gives \377. Always three digits,
    // so a digit that follows is not taken into the escape.
    std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned char>(c));
    format += escape;
  }
  return format;
}

std::string record_args_to(const std::string& file) {
  // Written under another name first, so a reader never sees half of it.
  return "printf '%s\\0' \"$@\" > " + sh_quote(file + ".new") + " && mv " +
         sh_quote(file + ".new") + " " + sh_quote(file) + "\n";
}

std::vector<std::string> recorded_args(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\0', start);
    if (end == std::string::npos) break;  // never written by record_args_to
    // Empty arguments are kept: two NULs in a row give an empty string.
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace brelquin
