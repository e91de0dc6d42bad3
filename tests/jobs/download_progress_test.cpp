// Which lines of yt-dlp's output are progress, and the whole percentage
// they carry.
#include "jobs/download_progress.h"

#include <gtest/gtest.h>

namespace brelquin {
namespace {

// Feeds single lines to download_percent and compares the optional whole number it returns. A line
// counts when "[download]" stands at its very start, followed by space, a plain decimal number and
// a percent sign; anything else must give nullopt, which is distinct from a real 0.
TEST(DownloadPercent, ReadsOnlyProgressLines) {
  struct Case {
    const char* line;
    std::optional<int> percent;
  };
  // Fractions are cut, not rounded, so 42.9 gives 42. Larger values stop at 100, even one with
  // twenty digits that no 64-bit integer holds. Signs, exponents, hexadecimal and non-ASCII digits
  // are refused, and so is a percent sign inside a file name.
  const Case cases[] = {
      {"[download]  42.0% of   10.00MiB at    1.00MiB/s ETA 00:05", 42},
      {"[download]  42.9% of ~ 10.00MiB at 1.00MiB/s ETA 00:05 (frag 3/20)", 42},
      {"[download]   0.0% of 1.00KiB", 0},
      {"[download] 100% of   10.00MiB in 00:00:10 at 1.00MiB/s", 100},
      {"[download] 100.0% of 10.00MiB", 100},
      {"[download] 7%", 7},
      {"[download] 250.0% of 1.00MiB", 100},
      {"[download] 99999999999999999999% of 1.00MiB", 100},
      // Hostile forms: nothing, or at most 100.
      {"[download] 142.0% of 1.00MiB", 100},
      {"[download] 1e309% of 1.00MiB", std::nullopt},
      {"[download]   nan% of 1.00MiB", std::nullopt},
      {"[download]   inf% of 1.00MiB", std::nullopt},
      {"[download]    -3% of 1.00MiB", std::nullopt},
      {"[download]  +42% of 1.00MiB", std::nullopt},
      {"[download]  0x2A% of 1.00MiB", std::nullopt},
      {"[download]  4\u0662% of 1.00MiB", std::nullopt},
      {"[download]  42.0.0% of 1.00MiB", std::nullopt},
      {"[download] Destination: /home/u/Videos/42% off.mp4", std::nullopt},
      {"[download] Unknown% of Unknown total size", std::nullopt},
      {"[download]    N/A% of ~ 10.00MiB", std::nullopt},
      {"[download] /home/u/Videos/a.mp4 has already been downloaded", std::nullopt},
      {"[download]42.0% of 1.00MiB", std::nullopt},
      {"[download]  42.% of 1.00MiB", std::nullopt},
      {"[download]  42.0 of 1.00MiB", std::nullopt},
      {"[download]  ", std::nullopt},
      {"[download]", std::nullopt},
      {" [download]  42.0% of 1.00MiB", std::nullopt},
      {"[info]  42.0% of 1.00MiB", std::nullopt},
      {"42.0%", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the input line in a failure, since all cases share one check.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(download_percent(c.line), c.percent);
  }
}

}  // namespace
}  // namespace brelquin
