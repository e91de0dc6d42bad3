/*
 * Checks the search for an executable: which_first goes through a list of candidate names, looking
 * up bare ones in PATH and using those with a slash as paths, and locate_yt_dlp applies such a
 * search to a fixed list. The fixture builds a small tree of fakes, and each test then sets PATH,
 * and the current folder where it matters, before calling. Both are process-wide state, so the
 * scoped helpers have to stay alive until the call is made.
 */
#include "app/tool_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace brelquin {
namespace {

using Found = std::optional<std::string>;

// A temp folder with a few PATH directories holding fakes named "tool":
//   exec/tool      executable          plain/tool   mode 0644
//   folder/tool/   a directory         link/tool -> exec/tool
//   second/tool    executable
class ToolLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.write_script("exec/tool", "exit 0\n");
    temp_.write_script("second/tool", "exit 0\n");
    temp_.write_script("plain/tool", "exit 0\n", 0644);
    temp_.make_dir("folder/tool");
    temp_.make_dir("link");
    // The link's target starts from the temp folder, not from the link's own folder, where
    // "exec/tool" would not resolve.
    ASSERT_EQ(::symlink(dir("exec/tool").c_str(), dir("link/tool").c_str()), 0);
    temp_.make_dir("empty");
  }

  std::string dir(const std::string& name) const { return temp_.file(name); }

  TempDir temp_;
};

struct PathCase {
  const char* description;
  std::vector<std::string> dirs;  // relative to the temp folder, joined with ":"
  std::string expected;           // relative to the temp folder
};

TEST_F(ToolLocationTest, SearchesPathForABareName) {
  const PathCase cases[] = {
      {"first directory", {"exec", "second"}, "exec/tool"},
      {"later directory", {"empty", "second"}, "second/tool"},
      {"mode 0644 passed over", {"plain", "second"}, "second/tool"},
      {"directory passed over", {"folder", "second"}, "second/tool"},
      {"symlink to executable found", {"link", "second"}, "link/tool"},
      {"duplicate entries", {"empty", "empty", "second", "second"}, "second/tool"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.description);
    std::string path;
    // The first entry gets no colon before it, since a leading colon would add an empty entry,
    // which stands for the current folder.
    for (const std::string& d : c.dirs) path += (path.empty() ? "" : ":") + dir(d);
    ScopedEnvVar env_path("PATH", path);
    EXPECT_EQ(which_first({"tool"}), Found(dir(c.expected)));
  }
}

TEST_F(ToolLocationTest, NothingFoundInPath) {
  // Each folder fails for its own reason: a file without execute permission, a directory of that
  // name, and no entry at all.
  ScopedEnvVar env_path("PATH", dir("plain") + ":" + dir("folder") + ":" + dir("empty"));
  EXPECT_EQ(which_first({"tool"}), std::nullopt);
  EXPECT_EQ(which_first({}), std::nullopt);
  EXPECT_EQ(which_first({"", "tool"}), std::nullopt);
}

// An entry that already ends in a slash gets no second one before the name.
TEST_F(ToolLocationTest, JoinsLikeOsPathJoin) {
  ScopedEnvVar env_path("PATH", dir("second") + "/");
  EXPECT_EQ(which_first({"tool"}), Found(dir("second") + "/tool"));
}

TEST_F(ToolLocationTest, RelativeAndEmptyEntriesAreRelativeToTheCurrentFolder) {
  struct Case {
    const char* path;
    const char* cwd;
    Found expected;
  };
  // An empty entry, whether leading, trailing or in the middle, means the current folder and
  // yields plain "tool" without "./". In "/nonexistent::second" it comes before "second" and wins.
  const Case cases[] = {
      {"second", ".", "second/tool"},
      {"second/", ".", "second/tool"},
      {"./exec", ".", "./exec/tool"},
      {":/nonexistent", "exec", "tool"},
      {"/nonexistent:", "exec", "tool"},
      {"/nonexistent::second", "exec", "tool"},
      {"/nonexistent", "exec", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("PATH=") + c.path + " cwd=" + c.cwd);
    ScopedCurrentDir cwd(dir(c.cwd));
    ScopedEnvVar env_path("PATH", c.path);
    EXPECT_EQ(which_first({"tool"}), c.expected);
  }
}

// A PATH that is wholly empty has no entries, unlike an empty entry between colons, so even the
// executable in the current folder is not found.
TEST_F(ToolLocationTest, EmptyPathFindsNothingEvenInTheCurrentFolder) {
  ScopedCurrentDir cwd(dir("exec"));
  ScopedEnvVar env_path("PATH", "");
  EXPECT_EQ(which_first({"tool"}), std::nullopt);
  EXPECT_EQ(which_first({"sh"}), std::nullopt);
}

TEST_F(ToolLocationTest, UnsetPathUsesTheDefaultSearchPath) {
  // With a null buffer confstr only reports the size it needs, counting the terminating null,
  // which the resize below cuts off again.
  std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
  ASSERT_GT(size, 1u);
  std::string cs_path(size, '\0');
  ::confstr(_CS_PATH, cs_path.data(), size);
  cs_path.resize(size - 1);
  std::string first_dir = cs_path.substr(0, cs_path.find(':'));
  // The expectation below holds only if sh is in the first default folder, so the test stops here
  // on a system where it is not.
  ASSERT_EQ(::access((first_dir + "/sh").c_str(), X_OK), 0) << "expects sh in " << first_dir;

  ScopedCurrentDir cwd(dir("exec"));
  ScopedEnvVar env_path("PATH", std::nullopt);
  EXPECT_EQ(which_first({"sh"}), Found(first_dir + "/sh"));
  EXPECT_EQ(which_first({"tool"}), std::nullopt);
}

// The order of candidates decides, not their kind: the absolute path wins when listed first, the
// PATH hit when "tool" is. Empty, missing, non-executable and directory candidates are passed
// over.
TEST_F(ToolLocationTest, CandidatesAreTriedInOrder) {
  ScopedEnvVar env_path("PATH", dir("second"));
  const std::string absolute = dir("exec/tool");
  EXPECT_EQ(which_first({absolute, "tool"}), Found(absolute));
  EXPECT_EQ(which_first({"tool", absolute}), Found(dir("second/tool")));
  EXPECT_EQ(which_first({"", dir("missing/tool"), "tool"}), Found(dir("second/tool")));
  EXPECT_EQ(which_first({dir("plain/tool"), dir("folder/tool"), "tool"}),
            Found(dir("second/tool")));
  EXPECT_EQ(which_first({dir("link/tool")}), Found(dir("link/tool")));
}

// A hit comes back spelled as it was given, "./" included, and is resolved against the current
// folder.
TEST_F(ToolLocationTest, CandidateWithSlashIsUsedAsAPath) {
  ScopedCurrentDir cwd(temp_.path());
  ScopedEnvVar env_path("PATH", dir("second"));
  EXPECT_EQ(which_first({"exec/tool"}), Found("exec/tool"));
  EXPECT_EQ(which_first({"./exec/tool"}), Found("./exec/tool"));
  EXPECT_EQ(which_first({"plain/tool", "folder/tool", "link/tool"}), Found("link/tool"));
  // A path is never searched for in PATH.
  EXPECT_EQ(which_first({"second/tool"}), Found("second/tool"));
  EXPECT_EQ(which_first({"nowhere/tool"}), std::nullopt);
}

TEST(YtDlpLocation, Constants) {
  const std::vector<std::string> expected = {"/usr/local/bin/yt-dlp_linux", "/usr/local/bin/yt-dlp",
                                             "/usr/bin/yt-dlp", "yt-dlp"};
  EXPECT_EQ(YT_DLP_CANDIDATES, expected);
  EXPECT_STREQ(YT_DLP_FALLBACK, "/usr/local/bin/yt-dlp_linux");
}

// The absolute candidates depend on this machine, so the expectation is the
// first of them that is installed, else what our fake PATH provides.
std::string first_installed_or(const std::string& otherwise) {
  // Stops before the last candidate, the bare "yt-dlp", because that one is looked up in PATH.
  for (std::size_t i = 0; i + 1 < YT_DLP_CANDIDATES.size(); ++i) {
    const std::string& path = YT_DLP_CANDIDATES[i];
    struct stat info {};
    // stat follows links, so a link to a regular executable counts as installed.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(path.c_str(), X_OK) == 0) {
      return path;
    }
  }
  return otherwise;
}

TEST(YtDlpLocation, FallsBackToPathThenToTheFixedPath) {
  TempDir temp;
  const std::string fake = temp.write_script("bin/yt-dlp", "exit 0\n");
  {
    ScopedEnvVar env_path("PATH", temp.file("bin"));
    EXPECT_EQ(locate_yt_dlp(), first_installed_or(fake));
  }
  {
    // With nothing in PATH the fixed path is returned, even where no such file exists.
    ScopedEnvVar env_path("PATH", "");
    EXPECT_EQ(locate_yt_dlp(), first_installed_or(YT_DLP_FALLBACK));
  }
}

}  // namespace
}  // namespace brelquin
