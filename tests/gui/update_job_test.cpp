// "Update yt-dlp" through the real window: it empties the pane, spins, runs
// the fake yt-dlp with "-U" alone, streams its output, and ends with the
// exit-status line and a verdict in colour.
#include "gui/job_test_support.h"
#include "jobs/yt_dlp_jobs.h"

#include <unistd.h>

namespace brelquin {
namespace {

using tk::Obj;

struct Ending {
  const char* name;
  const char* script_end;  // how the fake ends after printing its two lines
  int exit_code;           // as "[Exit code: N]" shows it
};

// Test names and messages show the case by its name.
void PrintTo(const Ending& c, std::ostream* out) { *out << c.name; }

class UpdateJobEnding : public JobTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(UpdateJobEnding, StreamsOutputThenExitLineThenVerdict) {
  make_window_running(
      "printf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args\"\n"
      "echo 'checking for updates'\n"
      "echo 'still here' >&2\n" +
      std::string(GetParam().script_end) + "\n");
  call({Obj::text(widget::log_box), "insert", "end", "left over from before\n"});

  press(widget::btn_update);
  // Before any event is served: the pane is empty and the spinner shows its
  // first frame.
  EXPECT_EQ(pane_text(), "");
  EXPECT_EQ(status_text(), "Updating yt-dlp\u2026 |");
  EXPECT_EQ(status_color(), COLOR_INFO);
  EXPECT_TRUE(WindowTestAccess::spinner(*window).running);

  ASSERT_TRUE(pump_until([&] { return job_finished(); })) << pane_text();
  EXPECT_EQ(read_text_file(note("args")), "1\n-U\n");
  const std::string exit_line = "[Exit code: " + std::to_string(GetParam().exit_code) + "]";
  EXPECT_EQ(pane_lines(),
            (std::vector<std::string>{"checking for updates", "still here", "", exit_line}));
  const bool ok = GetParam().exit_code == 0;
  EXPECT_EQ(status_text(), ok ? UPDATE_OK : UPDATE_FAILED);
  EXPECT_EQ(status_color(), ok ? COLOR_OK : COLOR_ERROR);
}

INSTANTIATE_TEST_SUITE_P(
    ExitStatuses, UpdateJobEnding,
    ::testing::Values(Ending{"Exit0", "exit 0", 0}, Ending{"Exit1", "exit 1", 1},
                      Ending{"Exit100", "exit 100", 100},
                      Ending{"KilledBySigkill", "kill -9 $$", -9},
                      Ending{"KilledBySigterm", "kill -15 $$", -15},
                      Ending{"KilledBySigsegv", "ulimit -c 0; kill -SEGV $$", -11}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// The distribution's yt-dlp cannot update itself: when its update fails,
// the pane's last line, after yt-dlp's own and the exit status, says so and
// how to get yt-dlp_linux where the program looks first; the verdict stays
// red. The fake stands where the window takes the package's file to be
// (HOME/usr/bin/yt-dlp here, /usr/bin/yt-dlp in use), or elsewhere.
struct PackagedCase {
  const char* name;
  const char* runs;  // the yt-dlp the window runs, inside HOME
  const char* says;
  int exit_code;
  bool help;
};

void PrintTo(const PackagedCase& c, std::ostream* out) { *out << c.name; }

class UpdateOfThePackage : public JobTest, public ::testing::WithParamInterface<PackagedCase> {};

TEST_P(UpdateOfThePackage, FailingEndsWithTheWayToOneThatCan) {
  const PackagedCase& c = GetParam();
  home = std::make_unique<TempDir>();
  const std::string script = "echo '" + std::string(c.says) + "'\nexit " + std::to_string(c.exit_code) + "\n";
  const std::string packaged = home->write_script("usr/bin/yt-dlp", script);
  home->write_script("usr/local/bin/yt-dlp_linux", script);
  const std::string link = home->file("usr/local/bin/yt-dlp");
  ASSERT_EQ(::symlink(packaged.c_str(), link.c_str()), 0);
  AppConstants constants = constants_for(home->path(), home->file(c.runs));
  constants.DISTRIBUTION_YT_DLP = packaged;
  make_window(constants);

  ASSERT_TRUE(run_update()) << pane_text();
  std::vector<std::string> expected = {c.says, "", "[Exit code: " + std::to_string(c.exit_code) + "]"};
  if (c.help) expected.push_back(UPDATE_HELP);
  EXPECT_EQ(pane_lines(), expected);
  EXPECT_EQ(status_text(), c.exit_code == 0 ? UPDATE_OK : UPDATE_FAILED);
  EXPECT_EQ(status_color(), c.exit_code == 0 ? COLOR_OK : COLOR_ERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, UpdateOfThePackage,
    ::testing::Values(
        PackagedCase{"PackageOffline", "usr/bin/yt-dlp",
                     "ERROR: Unable to obtain version info; Please try again later or visit  "
                     "https://github.com/yt-dlp/yt-dlp/releases/latest",
                     100, true},
        PackagedCase{"LinkToThePackage", "usr/local/bin/yt-dlp", "ERROR: Unable to obtain version info",
                     100, true},
        PackagedCase{"PackageUpToDate", "usr/bin/yt-dlp", "yt-dlp is up to date (stable@2023.03.04)", 0,
                     false},
        PackagedCase{"OwnBuildOffline", "usr/local/bin/yt-dlp_linux",
                     "ERROR: Unable to obtain version info", 100, false},
        PackagedCase{"CopyThatAptInstalled", "usr/local/bin/yt-dlp_linux",
                     "ERROR: As yt-dlp has been installed via apt, you should use that to update.",
                     100, true}),
    [](const ::testing::TestParamInfo<PackagedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelquin
