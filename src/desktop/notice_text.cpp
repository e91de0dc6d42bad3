/*
 * Both functions build a new string byte by byte from text they take as it stands, without
 * checking its encoding or whether the path exists.
 */
#include "desktop/notice_text.h"

namespace brelquin {

std::string escape_body_markup(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == '&') escaped += "&amp;";
    else if (c == '<') escaped += "&lt;";
    else if (c == '>') escaped += "&gt;";
    else escaped += c;
  }
  return escaped;
}

namespace {

bool kept_in_uri(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string file_uri(std::string_view path) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string uri = "file://";
  uri.reserve(uri.size() + path.size());
  for (const char c : path) {
    // Plain char may be signed, and a negative value shifted would index before HEX; as unsigned,
    // 0xC3 gives 12 and 3, written "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (kept_in_uri(byte)) {
      uri += c;
    } else {
      uri += '%';
      uri += HEX[byte >> 4];
      uri += HEX[byte & 0xf];
    }
  }
  return uri;
}

}  // namespace brelquin
