#include "input/drop_data.h"

#include <optional>

namespace brelquin {
namespace {

constexpr std::string_view FILE_SCHEME = "file://";
// A file on this machine may name it as its host (RFC 8089).
constexpr std::string_view LOCAL_HOST = "localhost";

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

// The local path a file:// URI names, its escapes undone; nothing for a
// file on another host.
std::optional<std::string> local_path(std::string_view uri) {
  std::string_view rest = uri.substr(FILE_SCHEME.size());
  if (rest.starts_with(LOCAL_HOST) && rest.substr(LOCAL_HOST.size()).starts_with('/'))
    rest.remove_prefix(LOCAL_HOST.size());
  if (!rest.starts_with('/')) return std::nullopt;
  return unescaped(rest);
}

// One link alone: a scheme ("https", "file"), "://", and no white space
// or control character anywhere.
bool is_one_link(std::string_view line) {
  const std::size_t end = line.find("://");
  if (end == std::string_view::npos || end == 0) return false;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = line[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool later = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!(letter || (i > 0 && later))) return false;
  }
  for (const char c : line)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

// The lines of `text`, split at LF (a CR before it goes with the trimming).
template <typename Each>
void for_each_line(std::string_view text, Each each) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    each(trimmed(text.substr(0, end)));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

// Text that holds links alone, one a line: a file manager's drag of files
// offers their link list as its text too, line ends and all.
bool holds_only_links(std::string_view text) {
  bool links = false;
  bool other = false;
  for_each_line(text, [&](std::string_view line) {
    if (line.empty()) return;
    if (is_one_link(line)) links = true;
    else other = true;
  });
  return links && !other;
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
  for_each_line(list, [&](std::string_view line) {
    if (line.empty() || line.starts_with('#')) return;
    std::optional<std::string> path;
    if (line.starts_with(FILE_SCHEME)) path = local_path(line);
    if (path) links.push_back(std::move(*path));
    else links.emplace_back(line);
  });
  return links;
}

std::string text_of_drop(std::string_view target, std::string_view type, std::string_view bytes) {
  const std::string text = type == "STRING" || type == "COMPOUND_TEXT"
                               ? utf8_of_latin1(bytes)
                               : std::string(bytes);
  if (!target.starts_with("text/uri-list") && !holds_only_links(text))
    return without_carriage_returns(text);
  std::string joined;
  for (const std::string& link : links_of_uri_list(text)) {
    if (!joined.empty()) joined += ' ';
    joined += link;
  }
  return joined;
}

}  // namespace brelquin
