// "Update yt-dlp" through the real window: it empties the pane, spins, runs
// the fake yt-dlp with "-U" alone, streams its output, and ends with the
// exit-status line and a verdict in colour.
#include "gui/job_test_support.h"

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
  EXPECT_TRUE(window->spinner().running);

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

}  // namespace
}  // namespace brelquin
