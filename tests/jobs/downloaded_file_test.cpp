// Which lines of a download's output name the file it produced, and the
// name they give, as printed.
#include "jobs/downloaded_file.h"

#include <gtest/gtest.h>

namespace brelquin {
namespace {

TEST(DownloadedFile, ReadsTheThreeLinesThatNameAFile) {
  struct Case {
    const char* line;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {"[download] Destination: /home/u/Videos/A clip.f137.mp4", "/home/u/Videos/A clip.f137.mp4"},
      {"[Merger] Merging formats into \"/home/u/Videos/A clip.mp4\"", "/home/u/Videos/A clip.mp4"},
      {"[download] /home/u/Videos/A clip.mp4 has already been downloaded",
       "/home/u/Videos/A clip.mp4"},
      // Names are taken as printed: quotes, brackets, markup and a name
      // that looks like another line stay as they are.
      {"[Merger] Merging formats into \"/v/say \"hi\" <b>&amp;</b>.mkv\"",
       "/v/say \"hi\" <b>&amp;</b>.mkv"},
      {"[download] Destination: /v/[x] $y 100% has already been downloaded.mp4",
       "/v/[x] $y 100% has already been downloaded.mp4"},
      {"[download] Destination:  leading blank.mp4", " leading blank.mp4"},
      {"[download] Destination: relative.webm", "relative.webm"},
      {"[download] /v/\u00e9t\u00e9 \U0001F600.mp4 has already been downloaded",
       "/v/\u00e9t\u00e9 \U0001F600.mp4"},
      // Not a file name.
      {"[download] The file has already been downloaded", std::nullopt},
      {"[download] Destination: ", std::nullopt},
      {"[download]  has already been downloaded", std::nullopt},
      {"[download] has already been downloaded", std::nullopt},
      {"[Merger] Merging formats into \"\"", std::nullopt},
      {"[Merger] Merging formats into \"", std::nullopt},
      {"[Merger] Merging formats into \"/v/cut", std::nullopt},
      {"[Merger] Merging formats", std::nullopt},
      {"[download]  42.0% of 10.00MiB at 1.00MiB/s ETA 00:05", std::nullopt},
      {"[download] 100% of 10.00MiB in 00:00:10", std::nullopt},
      {"[ExtractAudio] Destination: /v/a.mp3", std::nullopt},
      {" [download] Destination: /v/a.mp4", std::nullopt},
      {"[info] Destination: /v/a.mp4", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(downloaded_file(c.line), c.file);
  }
}

}  // namespace
}  // namespace brelquin
