// Which names a printed line may hand the file manager: only files inside
// the Save to folder, as "." and ".." read, with no link inside the folder
// leading out of it.
#include "desktop/file_in_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

namespace brelquin {
namespace {

TEST(FileInFolder, PathsReadAsWritten) {
  struct Case {
    const char* path;
    const char* cwd;
    const char* normal;
  };
  const Case cases[] = {
      {"/h/V/a.mp4", "/cwd", "/h/V/a.mp4"},
      {"a.mp4", "/cwd", "/cwd/a.mp4"},
      {"sub/a.mp4", "/", "/sub/a.mp4"},
      {"/h/V/", "/cwd", "/h/V"},
      {"/h//V/./a.mp4", "/cwd", "/h/V/a.mp4"},
      {"/h/V/../../../../etc/x", "/cwd", "/etc/x"},
      {"../x", "/cwd/in", "/cwd/x"},
      {"/..", "/cwd", "/"},
      {"/h/V/...", "/cwd", "/h/V/..."},
      {"/h/V/..a/b..", "/cwd", "/h/V/..a/b.."},
      {"", "/cwd", "/cwd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(lexically_normal(c.path, c.cwd), c.normal);
  }
}

// Hostile names as a page title can make them, against a real folder with
// links in it.
TEST(FileInFolder, OnlyFilesInsideTheFolderCount) {
  TempDir home;
  const std::string desktop = home.make_dir("Desktop");
  home.make_dir("Desktop/sub");
  home.make_dir("Outside");
  home.write_file("Desktop/trap.desktop", "[Desktop Entry]\n");
  ASSERT_EQ(::symlink("/etc", home.file("Desktop/etc").c_str()), 0);
  ASSERT_EQ(::symlink("/etc/passwd", home.file("Desktop/passwd.mp4").c_str()), 0);
  ASSERT_EQ(::symlink("../Outside", home.file("Desktop/away").c_str()), 0);
  ASSERT_EQ(::symlink("sub", home.file("Desktop/inner").c_str()), 0);
  ASSERT_EQ(::symlink(desktop.c_str(), home.file("Desktop/self").c_str()), 0);
  ASSERT_EQ(::symlink("/nowhere/at/all", home.file("Desktop/dangling.mp4").c_str()), 0);
  ASSERT_EQ(::symlink(desktop.c_str(), home.file("Shortcut").c_str()), 0);
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);

  struct Case {
    std::string name;
    std::string folder;
    std::optional<std::string> file;
  };
  const std::string d = desktop;
  const Case cases[] = {
      {d + "/clip.mp4", d, d + "/clip.mp4"},
      {d + "/./clip [1] & <b>.mp4", d, d + "/clip [1] & <b>.mp4"},
      {d + "/sub/../clip.mp4", d, d + "/clip.mp4"},
      {d + "/sub/clip.mp4", d, d + "/sub/clip.mp4"},
      {d + "/not yet/made/clip.mp4", d, d + "/not yet/made/clip.mp4"},
      {d + "/clip.mp4", d + "/", d + "/clip.mp4"},
      {d + "/clip.mp4", home.path() + "/./Outside/../Desktop", d + "/clip.mp4"},
      // A link that stays inside the folder, and the folder itself a link
      // (the user's own).
      {d + "/inner/clip.mp4", d, d + "/inner/clip.mp4"},
      {d + "/self/clip.mp4", d, d + "/self/clip.mp4"},
      {home.file("Shortcut/clip.mp4"), home.file("Shortcut"), home.file("Shortcut/clip.mp4")},
      // Relative names are read against the working directory.
      {"clip.mp4", cwd, std::string(cwd) + "/clip.mp4"},
      // Out of the folder.
      {"/etc/passwd", d, std::nullopt},
      {d + "/../../../../etc/x", d, std::nullopt},
      {d + "/sub/../../Outside/x", d, std::nullopt},
      {home.file("Desktopx/clip.mp4"), d, std::nullopt},
      {home.file("Desk"), d, std::nullopt},
      {"clip.mp4", d, std::nullopt},
      // The folder itself is no file in it.
      {d, d, std::nullopt},
      {d + "/", d, std::nullopt},
      {d + "/.", d, std::nullopt},
      {d + "/sub/..", d, std::nullopt},
      // Through links that lead out, or nowhere.
      {d + "/etc/passwd", d, std::nullopt},
      {d + "/passwd.mp4", d, std::nullopt},
      {d + "/away/clip.mp4", d, std::nullopt},
      {d + "/dangling.mp4", d, std::nullopt},
      // Under a file: a launcher's path would reach xdg-open.
      {d + "/trap.desktop/clip.mp4", d, std::nullopt},
      {"", d, std::nullopt},
      {d + std::string("/a\0b.mp4", 8), d, std::nullopt},
      {d + "/clip.mp4", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " in " + c.folder);
    EXPECT_EQ(file_in_folder(c.name, c.folder), c.file);
  }
}

}  // namespace
}  // namespace brelquin
