// yt-dlp's progress lines ("[download]  42.0% of ~ 10.00MiB at ..."), read
// for the window list's progress bar. Pure: no thread, no window.
#pragma once

#include <optional>
#include <string_view>

namespace brelquin {

// The whole percentage (0 to 100, rounded down) of a progress line; nothing
// for any other line, including "[download]" lines without a percentage
// ("Destination: ...", "Unknown%"). Only lines starting with "[download]"
// are looked at beyond their first bytes, so the stream pays next to nothing.
std::optional<int> download_percent(std::string_view line);

}  // namespace brelquin
