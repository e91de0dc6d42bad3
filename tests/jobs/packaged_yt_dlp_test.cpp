// Telling the distribution's yt-dlp from others: the same file through any
// links, and the package's own advice to update through apt.
#include "jobs/packaged_yt_dlp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace brelquin {
namespace {

// Builds a small tree of scripts and symbolic links and asks same_file about each path against the
// packaged script, then feeds says_installed_via_apt whole error messages. Both scripts have the
// same body, so equal contents must not count as the same file.
TEST(PackagedYtDlp, TheSameFileThroughAnyLink) {
  TempDir temp;
  const std::string packaged = temp.write_script("usr/bin/yt-dlp", "exit 0\n");
  const std::string other = temp.write_script("usr/local/bin/yt-dlp_linux", "exit 0\n");
  const std::string link = temp.file("usr/local/bin/yt-dlp");
  const std::string link_to_link = temp.file("link-to-link");
  // symlink makes no directories: usr/local/bin has to exist by now, which is why the other script
  // is written there first.
  ASSERT_EQ(::symlink(packaged.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink(link.c_str(), link_to_link.c_str()), 0);
  const std::string dangling = temp.file("dangling");
  // symlink succeeds without its target existing, so this link is there but resolves to nothing.
  ASSERT_EQ(::symlink(temp.file("nowhere").c_str(), dangling.c_str()), 0);
  struct Case {
    const char* name;
    std::string path;
    bool same;
  };
  const Case cases[] = {
      {"the file itself", packaged, true},
      {"the same path written otherwise", temp.file("usr/bin/../bin//yt-dlp"), true},
      {"a link to it", link, true},
      {"a link to a link to it", link_to_link, true},
      {"another file", other, false},
      {"a link to nothing", dangling, false},
      {"a missing file", temp.file("missing"), false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(same_file(c.path, packaged), c.same);
  }
  // The table varies the first path; here the second one is empty or missing, which must also give
  // false.
  EXPECT_FALSE(same_file(packaged, ""));
  EXPECT_FALSE(same_file(packaged, temp.file("missing")));
}

TEST(PackagedYtDlp, TheAptAdvice) {
  EXPECT_TRUE(says_installed_via_apt(
      "ERROR: As yt-dlp has been installed via apt, you should use that to update.  If you're on "
      "a stable release, also check backports."));
  // These are update errors too, so neither the ERROR prefix nor a mention of yt-dlp may be enough
  // for a match.
  EXPECT_FALSE(says_installed_via_apt(
      "ERROR: Unable to obtain version info; Please try again later or visit  "
      "https://github.com/yt-dlp/yt-dlp/releases/latest"));
  EXPECT_FALSE(says_installed_via_apt("ERROR: Unable to write to /usr/local/bin/yt-dlp_linux; "
                                      "Try running as administrator"));
}

}  // namespace
}  // namespace brelquin
