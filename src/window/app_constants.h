// Values fixed once at start-up and read by the window and its jobs.
#pragma once

#include "jobs/packaged_yt_dlp.h"

#include <string>

namespace brelquin {

// The installed icon's name in the icon theme, for desktop notices and the
// window list.
inline constexpr const char* THEME_ICON_NAME = "ytdlp";

struct AppConstants {
  std::string HOME;
  std::string DESKTOP_DIR;
  std::string VIDEOS_DIR;
  std::string YT_DLP;           // the yt-dlp executable every job runs
  std::string OUTPUT_ENCODING;  // the encoding yt-dlp's output is decoded from
  // Where the distribution's yt-dlp package, which cannot update itself,
  // has its file; a test puts its fake there instead.
  std::string DISTRIBUTION_YT_DLP = brelquin::DISTRIBUTION_YT_DLP;
};

}  // namespace brelquin
