// Values fixed once at start-up and read by the window and its jobs.
#pragma once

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
};

}  // namespace brelquin
