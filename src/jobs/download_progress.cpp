/*
 * Reads a line from left to right: tag, spaces, digits, optional fraction, percent sign. The first
 * part that does not fit ends the reading without a value.
 */
#include "jobs/download_progress.h"

#include <algorithm>

namespace brelquin {
namespace {

constexpr std::string_view PREFIX = "[download]";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<int> download_percent(std::string_view line) {
  if (!line.starts_with(PREFIX)) return std::nullopt;
  std::size_t at = PREFIX.size();
  // yt-dlp pads the percentage to a fixed width after the tag.
  const std::size_t number = line.find_first_not_of(' ', at);
  if (number == at || number == std::string_view::npos) return std::nullopt;
  at = number;
  long whole = 0;
  while (at < line.size() && is_digit(line[at])) {
    // Capping at each digit keeps a long run of digits from overflowing.
    whole = std::min(whole * 10 + (line[at] - '0'), 1000L);
    ++at;
  }
  if (at == number) return std::nullopt;
  if (at < line.size() && line[at] == '.') {
    const std::size_t fraction = ++at;
    while (at < line.size() && is_digit(line[at])) ++at;
    // A point needs a digit after it: "42.%" is no percentage.
    if (at == fraction) return std::nullopt;
  }
  if (at >= line.size() || line[at] != '%') return std::nullopt;
  // The fraction was only skipped, so 99.9 gives 99.
  return static_cast<int>(std::min(whole, 100L));
}

}  // namespace brelquin
