// One entry of the format list: a format yt-dlp offers for the address.
#pragma once

#include <string>

namespace brelquin {

struct FormatRow {
  std::string fmt_id;  // the table line's first word, accepted by "-f"
  std::string line;    // the whole table line as yt-dlp printed it
};

}  // namespace brelquin
