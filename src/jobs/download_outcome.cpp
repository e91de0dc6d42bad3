#include "jobs/download_outcome.h"

namespace brelquin {
namespace {

constexpr std::string_view DOWNLOAD = "[download] ";
constexpr std::string_view DESTINATION = "[download] Destination: ";
// The end of the line also when yt-dlp cannot encode the file's name
// ("[download] The file has already been downloaded").
constexpr std::string_view ALREADY = " has already been downloaded";

}  // namespace

void DownloadOutcome::read(std::string_view line) {
  if (line.starts_with(DESTINATION)) fetched_ = true;
  else if (line.starts_with(DOWNLOAD) && line.ends_with(ALREADY)) already_there_ = true;
}

}  // namespace brelquin
