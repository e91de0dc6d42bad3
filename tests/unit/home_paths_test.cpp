/*
 * Checks that compute_home_paths takes the home folder from HOME, or from the user's passwd entry
 * when HOME is unset, and builds the desktop and video folders on it. Each test puts the variable
 * in place with a ScopedEnvVar before the call, because the result depends on the environment at
 * that moment.
 */
#include "app/home_paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "support/scoped_env.h"

namespace brelquin {
namespace {

struct HomeCase {
  std::string home_variable;
  std::string home;
  std::string desktop;
  std::string videos;
};

// An empty HOME counts as set and means the root, like "/" and "//". Trailing slashes go, and a
// relative value stays relative.
TEST(ComputeHomePaths, UsesTheHomeVariableWhenSet) {
  const HomeCase cases[] = {
      {"/home/u", "/home/u", "/home/u/Desktop", "/home/u/Videos"},
      {"/home/u///", "/home/u", "/home/u/Desktop", "/home/u/Videos"},
      {"", "/", "/Desktop", "/Videos"},
      {"/", "/", "/Desktop", "/Videos"},
      {"//", "/", "/Desktop", "/Videos"},
      {"relative/dir/", "relative/dir", "relative/dir/Desktop", "relative/dir/Videos"},
  };
  for (const HomeCase& c : cases) {
    SCOPED_TRACE("HOME=\"" + c.home_variable + "\"");
    ScopedEnvVar home("HOME", c.home_variable);
    HomePaths paths = compute_home_paths();
    EXPECT_EQ(paths.HOME, c.home);
    EXPECT_EQ(paths.DESKTOP_DIR, c.desktop);
    EXPECT_EQ(paths.VIDEOS_DIR, c.videos);
  }
}

TEST(ComputeHomePaths, FallsBackToThePasswordDatabaseWithoutHome) {
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr) << "the test user needs a passwd entry";
  // Copied because getpwuid may reuse its storage on a later call.
  std::string expected = entry->pw_dir;
  while (expected.size() > 1 && expected.back() == '/') expected.pop_back();
  ASSERT_NE(expected, "") << "unusual passwd entry";

  ScopedEnvVar home("HOME", std::nullopt);
  HomePaths paths = compute_home_paths();
  EXPECT_EQ(paths.HOME, expected);
  // The root contributes no text here, otherwise "//Desktop" would be expected.
  EXPECT_EQ(paths.DESKTOP_DIR, (expected == "/" ? "" : expected) + "/Desktop");
  EXPECT_EQ(paths.VIDEOS_DIR, (expected == "/" ? "" : expected) + "/Videos");
}

}  // namespace
}  // namespace brelquin
