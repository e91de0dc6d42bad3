// yt-dlp alone, writing into a plain pipe that is read and thrown away: the
// yardstick for a download through the window.
#pragma once

#include <string>

namespace brelquin::bench {

// Lists the formats of `url` with `yt_dlp` (not timed), then downloads the
// first row's format as the window would in Mode "Other", into a scratch
// HOME. Reports the download's time from start to exit and its lines.
int run_alone_download(const std::string& yt_dlp, const std::string& url);

}  // namespace brelquin::bench
