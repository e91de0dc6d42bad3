/*
 * Tells the lines apart by their fixed text and cuts the name out by length, so quotes and spaces
 * within it survive.
 */
#include "jobs/downloaded_file.h"

namespace brelquin {
namespace {

constexpr std::string_view MERGER = "[Merger] Merging formats into \"";
constexpr std::string_view DESTINATION = "[download] Destination: ";
constexpr std::string_view DOWNLOAD = "[download] ";
constexpr std::string_view ALREADY = " has already been downloaded";
// What yt-dlp prints in place of a name it cannot encode.
constexpr std::string_view NAMELESS = "[download] The file has already been downloaded";

std::optional<std::string> named(std::string_view name) {
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

}  // namespace

std::optional<std::string> downloaded_file(std::string_view line) {
  // The opening text itself ends with a quote; without the size test it would pass as its own
  // closing quote and the length would wrap around.
  if (line.starts_with(MERGER) && line.size() > MERGER.size() && line.ends_with('"'))
    return named(line.substr(MERGER.size(), line.size() - MERGER.size() - 1));
  if (line.starts_with(DESTINATION)) return named(line.substr(DESTINATION.size()));
  // The two fixed texts can share one space, as in "[download] has already been downloaded"; the
  // size test rules that out.
  if (line.starts_with(DOWNLOAD) && line.ends_with(ALREADY) && line != NAMELESS &&
      line.size() > DOWNLOAD.size() + ALREADY.size())
    return named(line.substr(DOWNLOAD.size(), line.size() - DOWNLOAD.size() - ALREADY.size()));
  return std::nullopt;
}

}  // namespace brelquin
