/*
 * Turns the bytes of a drop into plain text. Bytes typed STRING or COMPOUND_TEXT are first
 * converted to UTF-8; then a URI list is split into links joined by spaces, while other text only
 * loses the carriage returns of its line ends. Bytes that percent escapes yield are therefore not
 * converted again.
 */
#include "input/drop_data.h"

namespace brelquin {
namespace {

constexpr std::string_view FILE_SCHEME = "file://";

std::string_view trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `text` with each %XX escape turned into its byte.
std::string unescaped(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text and be hexadecimal; otherwise the percent sign is
    // copied as it stands, so "100%" stays unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
        hex_digit(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

std::string utf8_of_latin1(std::string_view latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      // Two bytes are enough for 0x80 to 0xFF: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
      // 0xA9.
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// Only a carriage return directly before a newline goes; a lone one stays.
std::string without_carriage_returns(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
  return plain;
}

}  // namespace

std::vector<std::string> links_of_uri_list(std::string_view list) {
  std::vector<std::string> links;
  while (!list.empty()) {
    const std::size_t end = list.find('\n');
    const std::string_view line = trimmed(list.substr(0, end));
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (line.empty() || line.starts_with('#')) continue;
    if (line.starts_with(FILE_SCHEME))
      links.push_back(unescaped(line.substr(FILE_SCHEME.size())));
    else
      links.emplace_back(line);
  }
  return links;
}

std::string text_of_drop(std::string_view target, std::string_view type, std::string_view bytes) {
  const std::string text = type == "STRING" || type == "COMPOUND_TEXT"
                               ? utf8_of_latin1(bytes)
                               : std::string(bytes);
  if (!target.starts_with("text/uri-list")) return without_carriage_returns(text);
  std::string joined;
  for (const std::string& link : links_of_uri_list(text)) {
    if (!joined.empty()) joined += ' ';
    joined += link;
  }
  return joined;
}

}  // namespace brelquin
