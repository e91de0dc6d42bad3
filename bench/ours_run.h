// The program's own window controller, driven in this process as the user
// would drive it, with the benchmark generator in place of yt-dlp.
#pragma once

#include <string>

namespace brelquin::bench {

struct OursOptions {
  std::string generator;     // the program the window runs as its yt-dlp
  long count = 1000;         // stream lines or listing rows
  char ending = '\n';        // stream line ending
  std::string shots_folder;  // stream: where to put three screenshots; none if empty
  long pace_us = 0;          // stream: a line every so many microseconds; 0: a flood
};

// Presses "Update yt-dlp" with the generator streaming `count` lines and
// reports the generator's lines/s, latency samples, redraws and RSS. Paced,
// it also reports how long each line took from its writing until the pane
// had been redrawn with it (display_delay_ms).
int run_ours_stream(const char* argv0, const OursOptions& options);

// Presses "Get Formats" with the generator listing `count` rows and reports
// the time to the green verdict.
int run_ours_listing(const char* argv0, const OursOptions& options);

// A real download through the window: "Get Formats" for `url` with the real
// yt-dlp `yt_dlp`, the first row (Mode "Other", so the row's format alone),
// then "Download Selected". Reports the download's time from the press to
// its verdict, the program's CPU time (every thread) and the X server's in
// that time, and both per pane line.
int run_ours_download(const char* argv0, const std::string& yt_dlp, const std::string& url);

}  // namespace brelquin::bench
