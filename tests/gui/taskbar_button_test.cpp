// What the window list's button shows of the jobs, read back from the X
// server on the toplevel that carries WM_CLASS: a pulse while a job has no
// percentage, a download's latest percentage, nothing once no job runs; the
// themed icon's name; and the urgency flag after a verdict nobody saw. The
// fake yt-dlp prints its progress lines when the test says so (it waits for
// a note file at each step). On an X server of the test's own, where ours is
// the only window of its class and the keyboard focus is the test's.
#include "gui/job_test_support.h"
#include "support/x_properties.h"
#include "tk/tk_app.h"

#include <tk.h>

#include <cstdio>
#include <fstream>

namespace brelquin {
namespace {

using tk::Obj;
using Values = std::optional<std::vector<long>>;

constexpr const char* PROGRESS = "_NET_WM_XAPP_PROGRESS";
constexpr const char* PULSE = "_NET_WM_XAPP_PROGRESS_PULSE";
constexpr long URGENCY_HINT = 1L << 8;
constexpr long INPUT_HINT = 1L << 0;

// The fake: each job waits for its notes (and gives up once the test's
// folder is gone, so no fake outlives its test); "-f" (after
// "--no-playlist") is a download of two files, "-U" an update, anything
// else a listing.
const char* const FAKE = R"(dir=$(dirname "$0")
wait_for() { while [ ! -e "$dir/$1" ]; do [ -d "$dir" ] || exit 1; sleep 0.02; done; }
[ "$1" = --no-playlist ] && shift
case "$1" in
-f)
  wait_for d1
  printf '[download] Destination: /v/a.f1.mp4\n'
  printf '\r[download]   0.5%% of 10.00MiB at 1.00MiB/s ETA 00:09'
  printf '\r[download]  42.7%% of 10.00MiB at 1.00MiB/s ETA 00:05\n'
  wait_for d2
  printf '\r[download] 100%% of 10.00MiB in 00:00:10\n'
  printf '[download] Destination: /v/a.f2.m4a\n'
  printf '\r[download]   3.9%% of 1.00MiB at 1.00MiB/s ETA 00:01\n'
  wait_for d3 ;;
-U) wait_for u1 ;;
*) printf '[info] Available formats for x:\n'; wait_for l1 ;;
esac
exit 0
)";

class TaskbarButtonTest : public JobTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }

  void open_window() {
    make_window_running(FAKE);
    call({widget::url_entry, "insert", "0", "https://example.com/watch?v=1"});
    eval("update");
    toplevel = window_of_class("Tovaskel");
    ASSERT_FALSE(toplevel.empty());
  }

  // Lets the fake go past its wait for note `name`.
  void step(const std::string& name) { std::ofstream(note(name)).put('\n'); }

  // Waits until the button shows `progress` and `pulse` (nothing: missing).
  bool shows(const Values& progress, const Values& pulse) {
    return pump_until([&] {
      return cardinals_of(toplevel, PROGRESS) == progress && cardinals_of(toplevel, PULSE) == pulse;
    });
  }
  std::string what_it_shows() const {
    const auto text = [](const Values& values) {
      return values ? std::to_string(values->empty() ? -1 : values->front()) : "none";
    };
    return "progress " + text(cardinals_of(toplevel, PROGRESS)) + ", pulse " +
           text(cardinals_of(toplevel, PULSE));
  }

  long hint_flags() const {
    const Values hints = cardinals_of(toplevel, "WM_HINTS");
    return hints && !hints->empty() ? hints->front() : 0;
  }

  std::string toplevel;
};

const Values NONE = std::nullopt;
const Values ONE = std::vector<long>{1};
Values percent(long value) { return std::vector<long>{value}; }

TEST_F(TaskbarButtonTest, NamesTheThemedIcon) {
  open_window();
  EXPECT_EQ(utf8_of(toplevel, "_NET_WM_XAPP_ICON_NAME"), "ytdlp");
  EXPECT_TRUE(shows(NONE, NONE)) << what_it_shows();
}

TEST_F(TaskbarButtonTest, DownloadShowsEachFilesPercentageThenNothing) {
  open_window();
  press(widget::btn_download);
  EXPECT_TRUE(shows(NONE, ONE)) << "before the first progress line: " << what_it_shows();
  step("d1");
  EXPECT_TRUE(shows(percent(42), NONE)) << what_it_shows();
  step("d2");
  EXPECT_TRUE(shows(percent(3), NONE)) << "the second file: " << what_it_shows();
  step("d3");
  ASSERT_TRUE(pump_until([&] { return job_finished(); }));
  EXPECT_TRUE(shows(NONE, NONE)) << "after the verdict: " << what_it_shows();
}

TEST_F(TaskbarButtonTest, ListingPulsesUntilItsVerdict) {
  open_window();
  press(widget::btn_get);
  EXPECT_TRUE(shows(NONE, ONE)) << what_it_shows();
  step("l1");
  ASSERT_TRUE(pump_until([&] { return job_finished(); }));
  EXPECT_TRUE(shows(NONE, NONE)) << what_it_shows();
}

// A running download's latest percentage shows whatever other jobs start
// or end beside it; a pulse only while no running job has one; only when
// none runs is the button bare.
TEST_F(TaskbarButtonTest, OverlappingJobsKeepTheRunningDownloadsPercentage) {
  open_window();
  press(widget::btn_download);
  step("d1");
  ASSERT_TRUE(shows(percent(42), NONE)) << what_it_shows();
  press(widget::btn_update);
  EXPECT_TRUE(shows(percent(42), NONE)) << "an update started: " << what_it_shows();
  step("u1");
  ASSERT_TRUE(pump_until([&] { return status_text() == UPDATE_OK; }));
  EXPECT_TRUE(shows(percent(42), NONE)) << "the update ended: " << what_it_shows();
  press(widget::btn_get);
  step("d2");
  EXPECT_TRUE(shows(percent(3), NONE)) << "the download reported: " << what_it_shows();
  step("d3");
  ASSERT_TRUE(pump_until([&] { return status_text().starts_with("Download complete"); }));
  EXPECT_TRUE(shows(NONE, ONE)) << "the listing still runs: " << what_it_shows();
  step("l1");
  ASSERT_TRUE(pump_until([&] { return status_text().starts_with("No formats found"); }));
  EXPECT_TRUE(shows(NONE, NONE)) << what_it_shows();
}

TEST_F(TaskbarButtonTest, ResetTakesTheProgressAway) {
  open_window();
  press(widget::btn_download);
  step("d1");
  ASSERT_TRUE(shows(percent(42), NONE)) << what_it_shows();
  press(widget::btn_reset);
  EXPECT_TRUE(shows(NONE, NONE)) << what_it_shows();
  step("d2");
  step("d3");
}

// A verdict while another program has the keyboard makes the button ask for
// attention; the window getting the focus ends that. Tk's own hints stay.
TEST_F(TaskbarButtonTest, UnseenVerdictAsksForAttentionUntilTheWindowHasTheFocus) {
  open_window();
  call({"focus", "-force", widget::url_entry});
  press(widget::btn_update);
  step("u1");
  ASSERT_TRUE(pump_until([&] { return job_finished(); }));
  EXPECT_EQ(hint_flags() & URGENCY_HINT, 0) << "a verdict seen";

  std::remove(note("u1").c_str());
  Tcl_Interp* other_app = tk::create_tk_interp("Other");
  const tk::Interp other(other_app);
  other.call({"update"});
  other.call({"focus", "-force", "."});
  ASSERT_TRUE(pump_until([&] { return call({"focus"}).empty(); }));
  press(widget::btn_update);
  step("u1");
  ASSERT_TRUE(pump_until([&] { return job_finished(); }));
  EXPECT_TRUE(pump_until([&] { return (hint_flags() & URGENCY_HINT) != 0; }));
  EXPECT_NE(hint_flags() & INPUT_HINT, 0);

  call({"focus", "-force", widget::url_entry});
  EXPECT_TRUE(pump_until([&] { return (hint_flags() & URGENCY_HINT) == 0; }));
  EXPECT_NE(hint_flags() & INPUT_HINT, 0);
  Tcl_DeleteInterp(other_app);
}

}  // namespace
}  // namespace brelquin
