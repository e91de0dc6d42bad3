// Values fixed once at start-up and read by the window and its jobs.
#pragma once

#include <string>

namespace brelquin {

struct AppConstants {
  std::string HOME;
  std::string DESKTOP_DIR;
  std::string VIDEOS_DIR;
  std::string YT_DLP;           // the yt-dlp executable every job runs
  std::string OUTPUT_ENCODING;  // the encoding yt-dlp's output is decoded from
};

}  // namespace brelquin
