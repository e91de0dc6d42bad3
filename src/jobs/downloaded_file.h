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
// A name is outside input, not a fact: a page title holding a carriage
// return makes a line of its own that names any path, so whatever acts on
// the name checks first that it lies in the folder the download saved to.
std::optional<std::string> downloaded_file(std::string_view line);

}  // namespace brelquin
