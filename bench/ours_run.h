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
};

// Presses "Update yt-dlp" with the generator streaming `count` lines and
// reports the generator's lines/s, latency samples, redraws and RSS.
int run_ours_stream(const char* argv0, const OursOptions& options);

// Presses "Get Formats" with the generator listing `count` rows and reports
// the time to the green verdict.
int run_ours_listing(const char* argv0, const OursOptions& options);

}  // namespace brelquin::bench
