// The file a download ends with, as yt-dlp names it in its output: the
// merged file, the one it wrote, or the one it found already there. Pure:
// no thread, no window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brelquin {

// The file named by one of yt-dlp's lines
//   [Merger] Merging formats into "<file>"
//   [download] Destination: <file>
//   [download] <file> has already been downloaded
// exactly as printed (a path, or whatever the output template made of it);
// nothing for any other line. The last such line of a download names the
// file it ended with: a merge comes after the destinations of its parts.
std::optional<std::string> downloaded_file(std::string_view line);

}  // namespace brelquin
