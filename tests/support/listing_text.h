// What yt-dlp prints when it lists a video's formats, for the fake yt-dlp
// of the window tests.
#pragma once

#include <string>
#include <vector>

namespace brelquin {

// Rows of a listing, with their sizes.
inline constexpr const char* ROW_140 = "140 m4a   audio only |  1.2MiB";
inline constexpr const char* ROW_137 = "137 mp4   1920x1080  | 20.5MiB";

// What comes before the rows: the "Available formats" line of video `id`,
// the table's heading and its rule, each ending in "\n".
std::string listing_head(const std::string& id = "x");

// listing_head(id), then `rows`, one a line.
std::string format_listing(const std::vector<std::string>& rows, const std::string& id = "x");

}  // namespace brelquin
