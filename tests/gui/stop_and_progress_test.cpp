// While jobs run, the status line's row holds a Stop button and a running
// download's progress (a bar and its percentage), which the taskbar button
// shows too. Checked from outside: the widgets through Tk, the taskbar
// button read back from the X server, the signals the fake yt-dlp notes,
// the notices on a session bus of the test's own. At rest the window is
// exactly as it would be without them. On an X server of the test's own,
// where the keyboard focus is the test's.
#include "gui/job_test_support.h"
#include "jobs/yt_dlp_jobs.h"
#include "support/process_census.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/session_bus.h"
#include "support/x_properties.h"
#include "tk/tk_app.h"

#include <tk.h>

#include <algorithm>
#include <fstream>
#include <iostream>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;
using Clock = std::chrono::steady_clock;
using Values = std::optional<std::vector<long>>;

const std::string STOPPED = DOWNLOAD_STOPPED;

// The fake: a download ("-f", after "--no-playlist") prints its progress as the test lets it (a
// note file per step) and notes the signals it gets, ending on SIGINT as
// yt-dlp does (or, told so, shrugging SIGINT off until SIGTERM); "-U"
// prints a progress line too; anything else is a listing. Each gives up
// once the test's folder is gone.
const char* const FAKE = R"(dir=$(dirname "$0")
note() { echo "$1" >> "$dir/signals"; }
wait_for() { while [ ! -e "$dir/$1" ]; do [ -d "$dir" ] || exit 1; sleep 0.02; done; }
[ "$1" = --no-playlist ] && shift
case "$1" in
-f)
  if [ -e "$dir/ignore-int" ]; then trap 'note INT' INT
  else trap 'note INT; echo "ERROR: Interrupted by user"; exit 1' INT; fi
  trap 'note TERM; exit 143' TERM
  printf '[download] Destination: /v/a.mp4\n'
  wait_for d1
  printf '\r[download]  42.0%% of 10.00MiB at 1.00MiB/s ETA 00:05'
  wait_for d2
  printf '\r[download]  43.5%% of 10.00MiB at 1.00MiB/s ETA 00:05\n'
  wait_for d3 ;;
-U) printf '[download]  77.0%% of 1.00MiB\n'; wait_for u1 ;;
*) printf '[info] Available formats for x:\n'; wait_for l1 ;;
esac
exit 0
)";

class StopAndProgressTest : public JobTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }

  void open_window(const std::string& body = FAKE) {
    make_window_running(body);
    call({widget::url_entry, "insert", "0", "https://example.com/watch?v=1"});
    eval("update");
    toplevel = window_of_class("Tovaskel");
    ASSERT_FALSE(toplevel.empty());
  }
  void TearDown() override {
    JobTest::TearDown();
    service_.reset();
    bus_env_.reset();
    bus_.reset();
  }

  // Lets the fake go past its wait for note `name`.
  void step(const std::string& name) { std::ofstream(note(name)).put('\n'); }
  std::string signals() const { return read_text_file(note("signals")).value_or(""); }

  bool exists(const char* widget) const { return call({"winfo", "exists", widget}) == "1"; }
  bool stop_shown() const {
    return exists(widget::btn_stop) && call({"winfo", "ismapped", widget::btn_stop}) == "1";
  }
  // The bar's value and the text beside it, when they show.
  std::optional<std::pair<long, std::string>> bar() const {
    if (!exists(widget::progress_bar) || call({"winfo", "manager", widget::progress_bar}).empty())
      return std::nullopt;
    return std::pair{std::stol(call({widget::progress_bar, "cget", "-value"})),
                     call({widget::progress_lbl, "cget", "-text"})};
  }
  Values taskbar_percent() const { return cardinals_of(toplevel, "_NET_WM_XAPP_PROGRESS"); }
  Values taskbar_pulse() const { return cardinals_of(toplevel, "_NET_WM_XAPP_PROGRESS_PULSE"); }
  // The bar and the taskbar button both show `percent` (nothing: neither
  // shows a percentage).
  bool progress_shows(std::optional<long> percent) {
    return pump_until([&] {
      const auto shown = bar();
      if (!percent) return !shown && !taskbar_percent();
      return shown && shown->first == *percent && shown->second == std::to_string(*percent) + "%" &&
             taskbar_percent() == std::vector<long>{*percent};
    });
  }
  std::string what_shows() const {
    const auto shown = bar();
    const Values percent = taskbar_percent();
    return "bar " + (shown ? std::to_string(shown->first) + " '" + shown->second + "'" : "none") +
           ", taskbar " + (percent && !percent->empty() ? std::to_string(percent->front()) : "none") +
           (taskbar_pulse() ? " pulsing" : "");
  }
  bool stopped() const {
    return !WindowTestAccess::spinner(*window).running && status_text() == STOPPED;
  }

  void start_bus() {
    bus_ = std::make_unique<SessionBus>();
    bus_env_ = std::make_unique<ScopedEnvVar>("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    service_ = std::make_unique<FakeNotificationService>(
        bus_->address(), FakeNotificationService::Answer::at_once);
  }

  // Every widget below `root` (in stacking order, as `winfo children` lists
  // them) with its class, geometry, mapping and geometry manager's options.
  std::vector<std::string> widget_tree(const std::string& root = ".") const {
    std::vector<std::string> tree;
    for (const std::string& child : list_elements(tk.call({"winfo", "children", Obj::text(root)}))) {
      const Obj path = Obj::text(child);
      const std::string manager = call({"winfo", "manager", path});
      tree.push_back(child + " " + call({"winfo", "class", path}) + " " +
                     call({"winfo", "geometry", path}) + " mapped " +
                     call({"winfo", "ismapped", path}) + " " + manager + " " +
                     (manager == "pack" ? call({"pack", "info", path}) : ""));
      for (std::string& below : widget_tree(child)) tree.push_back(std::move(below));
    }
    return tree;
  }

  std::string toplevel;
  std::unique_ptr<SessionBus> bus_;
  std::unique_ptr<ScopedEnvVar> bus_env_;
  std::unique_ptr<FakeNotificationService> service_;

  // The window at rest and while a download runs; the bar `bar_length`
  // pixels long and its Stop button `stop_padding` pixels wide each side.
  void expect_as_ever_at_rest_and_same_size_while_a_job_runs(long bar_length,
                                                             long stop_padding);
};

void StopAndProgressTest::expect_as_ever_at_rest_and_same_size_while_a_job_runs(
    long bar_length, long stop_padding) {
  open_window();
  const std::vector<std::string> at_rest = widget_tree();
  const std::string size = call({"winfo", "geometry", "."});
  const std::string footer = call({"winfo", "geometry", widget::footer});
  EXPECT_FALSE(exists(widget::status_row));
  EXPECT_EQ(call({"info", "exists", tk_var::job_progress}), "0");

  press(widget::btn_download);
  step("d1");
  ASSERT_TRUE(progress_shows(42)) << what_shows();
  eval("update");
  EXPECT_TRUE(stop_shown());
  EXPECT_EQ(call({"winfo", "ismapped", widget::status_lbl}), "1");
  EXPECT_EQ(call({"winfo", "geometry", "."}), size) << "the window changed its size";
  EXPECT_EQ(call({"winfo", "geometry", widget::footer}), footer) << "the footer moved";
  // The Stop button sits right of the status text, on its row.
  const long label_right = std::stol(call({"winfo", "rootx", widget::status_lbl})) +
                           std::stol(call({"winfo", "width", widget::status_lbl}));
  EXPECT_LE(label_right, std::stol(call({"winfo", "rootx", widget::progress_bar})));
  EXPECT_LT(std::stol(call({"winfo", "rootx", widget::progress_bar})),
            std::stol(call({"winfo", "rootx", widget::btn_stop})));
  EXPECT_EQ(call({widget::progress_bar, "cget", "-length"}), std::to_string(bar_length));
  EXPECT_EQ(call({widget::btn_stop, "cget", "-padx"}), std::to_string(stop_padding));

  step("d2");
  step("d3");
  ASSERT_TRUE(pump_until([&] { return job_finished(); }));
  eval("update");
  EXPECT_FALSE(exists(widget::status_row));
  EXPECT_EQ(call({"info", "exists", tk_var::job_progress}), "0");
  EXPECT_EQ(widget_tree(), at_rest);
}

TEST_F(StopAndProgressTest, AtRestTheWindowIsAsEverAndWhileAJobRunsItKeepsItsSize) {
  expect_as_ever_at_rest_and_same_size_while_a_job_runs(120, 10);
}

// On a screen scaled to 192 dpi the row's sizes double with the rest of
// the window, and the row still fits the status line's height at rest.
class StopAndProgressAt192DpiTest : public StopAndProgressTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{2560, 1440}; }
  std::string x_resources() const override { return "Xft.dpi: 192\n"; }
};

TEST_F(StopAndProgressAt192DpiTest, TheRowScalesAndTheWindowKeepsItsSize) {
  expect_as_ever_at_rest_and_same_size_while_a_job_runs(240, 20);
}

// Stop during a download: SIGINT to the fake (and, when it shrugs that
// off, SIGTERM 3 s later), the stopped verdict in the neutral colour, one
// pane line saying so, no notice and no attention though the user looks
// elsewhere, the taskbar's progress gone, and no child or thread left.
struct StopCase {
  const char* name;
  bool ignores_sigint;
  const char* signals;
  const char* exit_line;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopDuringADownload : public StopAndProgressTest,
                            public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringADownload, EndsWithTheStoppedVerdictAndLeavesNothing) {
  const StopCase& c = GetParam();
  start_bus();
  open_window();
  if (c.ignores_sigint) step("ignore-int");
  const int threads_before = thread_count();
  press(widget::btn_download);
  step("d1");
  ASSERT_TRUE(progress_shows(42)) << what_shows();
  ASSERT_NO_FATAL_FAILURE(focus_another_program());

  const auto pressed = Clock::now();
  press(widget::btn_stop);
  EXPECT_TRUE(progress_shows(std::nullopt)) << "the bar stays after Stop: " << what_shows();
  ASSERT_TRUE(pump_until([&] { return stopped(); }, 10s)) << status_text() << "\n" << pane_text();
  const double took = std::chrono::duration<double>(Clock::now() - pressed).count();
  std::cout << "[ figures  ] " << c.name << ": stopped " << took << " s after the press\n";
  EXPECT_LT(took, c.ignores_sigint ? 6.0 : 3.0);
  EXPECT_EQ(status_color(), COLOR_INFO);
  EXPECT_EQ(signals(), c.signals);
  const std::vector<std::string> lines = pane_lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], c.exit_line);
  EXPECT_EQ(lines.back(), "Stopped by the user.");
  EXPECT_FALSE(exists(widget::status_row));
  EXPECT_TRUE(pump_until([&] { return !taskbar_percent() && !taskbar_pulse(); })) << what_shows();
  const Values hints = cardinals_of(toplevel, "WM_HINTS");
  EXPECT_EQ(hints && !hints->empty() ? hints->front() & (1L << 8) : 0, 0) << "asks for attention";
  EXPECT_TRUE(pump_until([&] { return zombie_children().empty() && thread_count() == threads_before; }))
      << thread_count() << " threads, " << zombie_children().size() << " zombies";

  // The notice of a later verdict arrives alone: the stop sent none.
  press(widget::btn_update);
  step("u1");
  ASSERT_TRUE(pump_until([&] { return job_finished(); }));
  ASSERT_TRUE(pump_until([&] { return !service_->calls().empty(); }, 10s));
  ASSERT_EQ(service_->calls().size(), 1u);
  EXPECT_EQ(service_->calls()[0].body, UPDATE_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Stop, StopDuringADownload,
    ::testing::Values(StopCase{"Interrupted", false, "INT\n", "[Exit code: 1]"},
                      StopCase{"TerminatedAfterThreeSeconds", true, "INT\nTERM\n",
                               "[Exit code: 143]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Stop is in the keyboard's round: Shift+Tab from the address (the first
// field) reaches it, and Enter presses it.
TEST_F(StopAndProgressTest, TheKeyboardReachesStopAndPressesIt) {
  open_window();
  EXPECT_FALSE(stop_shown());
  press(widget::btn_download);
  ASSERT_TRUE(pump_until([&] { return stop_shown(); }));
  call({"focus", "-force", widget::url_entry});
  eval("update");
  ASSERT_EQ(call({"focus"}), widget::url_entry);
  const ProgramResult back = run_program("xdotool", {"key", "--clearmodifiers", "shift+Tab"});
  ASSERT_EQ(back.status, 0) << back.output;
  ASSERT_TRUE(pump_until([&] { return call({"focus"}) == widget::btn_stop; }, 5s))
      << "focus on " << call({"focus"});
  const ProgramResult enter = run_program("xdotool", {"key", "--clearmodifiers", "Return"});
  ASSERT_EQ(enter.status, 0) << enter.output;
  EXPECT_TRUE(pump_until([&] { return stopped(); }, 5s)) << status_text();
  EXPECT_EQ(signals(), "INT\n");
  // Stop is gone; the keyboard went on to the address, which shows it.
  EXPECT_FALSE(exists(widget::status_row));
  EXPECT_TRUE(pump_until([&] { return call({"focus"}) == widget::url_entry; }, 5s))
      << "focus on '" << call({"focus"}) << "'";
  EXPECT_EQ(call({"winfo", "viewable", widget::url_entry}), "1");
}

// Stop goes with the last job's end: when it had the keyboard, the address
// takes it, also when another program is active at that moment (the window
// then hands it to the address when it is active again); a keyboard that
// was elsewhere stays where it was.
struct KeyboardCase {
  const char* name;
  const char* focused;  // while the download runs
  bool elsewhere;       // another program active when the job ends
  const char* after;    // the window's focus afterwards
};

void PrintTo(const KeyboardCase& c, std::ostream* out) { *out << c.name; }

class WhenStopGoesWithItsJob : public StopAndProgressTest,
                               public ::testing::WithParamInterface<KeyboardCase> {};

TEST_P(WhenStopGoesWithItsJob, TheKeyboardIsOnAControlThatShowsIt) {
  const KeyboardCase& c = GetParam();
  open_window();
  press(widget::btn_download);
  ASSERT_TRUE(pump_until([&] { return stop_shown(); }));
  call({"focus", "-force", c.focused});
  eval("update");
  ASSERT_EQ(call({"focus"}), c.focused);
  if (c.elsewhere) {
    ASSERT_NO_FATAL_FAILURE(focus_another_program());
  }
  step("d1");
  step("d2");
  step("d3");
  ASSERT_TRUE(pump_until([&] { return job_finished(); })) << status_text();
  eval("update");
  EXPECT_FALSE(exists(widget::status_row));
  EXPECT_EQ(call({"focus", "-lastfor", "."}), c.after);
  if (c.elsewhere) {
    EXPECT_EQ(call({"focus"}), "");
    // As the window manager gives the window the keyboard back.
    const ProgramResult back = run_program("xdotool", {"windowfocus", "--sync", toplevel});
    ASSERT_EQ(back.status, 0) << back.output;
  }
  EXPECT_TRUE(pump_until([&] { return call({"focus"}) == c.after; }, 5s))
      << "focus on '" << call({"focus"}) << "'";
  EXPECT_EQ(call({"winfo", "viewable", Obj::text(c.after)}), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Focus, WhenStopGoesWithItsJob,
    ::testing::Values(KeyboardCase{"StopFocused", widget::btn_stop, false, widget::url_entry},
                      KeyboardCase{"StopFocusedAnotherProgramActive", widget::btn_stop, true,
                                   widget::url_entry},
                      KeyboardCase{"PaneFocused", widget::log_box, false, widget::log_box}),
    [](const auto& info) { return std::string(info.param.name); });

// The bar follows the latest percentage yt-dlp printed, the one on the
// line still being redrawn included, as the taskbar button does; a listing
// or an update shows none; another job's end leaves the download's; Reset
// takes it away (Stop stays for the job still running); the verdict takes
// both.
TEST_F(StopAndProgressTest, TheBarFollowsTheRunningDownload) {
  open_window();
  press(widget::btn_get);
  ASSERT_TRUE(pump_until([&] { return stop_shown(); }));
  EXPECT_TRUE(pump_until([&] { return taskbar_pulse() == std::vector<long>{1}; })) << what_shows();
  EXPECT_FALSE(bar()) << "a listing shows a bar";
  press(widget::btn_update);
  ASSERT_TRUE(pump_until([&] { return pane_text().find("77.0%") != std::string::npos; }));
  EXPECT_TRUE(progress_shows(std::nullopt)) << "an update shows its percentage: " << what_shows();
  step("u1");
  step("l1");
  ASSERT_TRUE(pump_until([&] { return !stop_shown(); }));

  press(widget::btn_download);
  ASSERT_TRUE(pump_until([&] { return pane_text().find("Destination") != std::string::npos; }));
  EXPECT_FALSE(bar()) << "before the first percentage";
  step("d1");
  EXPECT_TRUE(progress_shows(42)) << "the line being redrawn: " << what_shows();
  EXPECT_EQ(pane_text().find("42.0%"), std::string::npos) << "the pane shows the unfinished line";
  step("d2");
  EXPECT_TRUE(progress_shows(43)) << what_shows();
  EXPECT_NE(pane_text().find("[download]  43.5% of"), std::string::npos);

  std::remove(note("u1").c_str());
  press(widget::btn_update);
  ASSERT_TRUE(pump_until([&] { return pane_text().find("77.0%") != std::string::npos; }));
  step("u1");
  ASSERT_TRUE(pump_until([&] { return status_text() == UPDATE_OK; }));
  EXPECT_TRUE(progress_shows(43)) << "after the update's verdict: " << what_shows();

  press(widget::btn_reset);
  EXPECT_TRUE(progress_shows(std::nullopt)) << "after Reset: " << what_shows();
  EXPECT_TRUE(stop_shown()) << "the download still runs";
  step("d3");
  ASSERT_TRUE(pump_until([&] { return status_text().starts_with("Download complete"); }));
  EXPECT_FALSE(exists(widget::status_row));
  EXPECT_TRUE(pump_until([&] { return !taskbar_percent() && !taskbar_pulse(); })) << what_shows();
}

// Percentages a hostile or broken yt-dlp might print: nothing shows, or at
// most 100, and nothing breaks.
TEST_F(StopAndProgressTest, HostilePercentagesShowNothingOrAHundred) {
  struct Case {
    const char* line;
    std::optional<long> shows;
  };
  const Case cases[] = {{"1e309%", std::nullopt}, {"nan%", std::nullopt}, {"-3%", std::nullopt},
                        {"142.0%", 100},          {"inf%", 100}};
  open_window(R"(dir=$(dirname "$0")
n=0
while read -r line; do
  n=$((n+1))
  while [ ! -e "$dir/go$n" ]; do [ -d "$dir" ] || exit 1; sleep 0.02; done
  printf '[download] %s of 1.00MiB\n' "$line"
done < "$dir/lines"
)");
  std::string lines;
  for (const Case& c : cases) lines += std::string(c.line) + "\n";
  std::ofstream(note("lines")) << lines;
  press(widget::btn_download);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    step("go" + std::to_string(++n));
    ASSERT_TRUE(pump_until([&] {
      return pane_text().find(std::string("[download] ") + c.line) != std::string::npos;
    }));
    EXPECT_TRUE(progress_shows(c.shows)) << what_shows();
  }
  ASSERT_TRUE(pump_until([&] { return job_finished(); }));
  EXPECT_EQ(status_color(), COLOR_OK);
}

// A flood of progress lines (30,000 in bursts over about two seconds)
// changes the bar (and with it the taskbar button) at most every 100 ms,
// and the last percentage shows all the same.
TEST_F(StopAndProgressTest, AFloodOfProgressLinesChangesTheBarTenTimesASecondAtMost) {
  open_window(R"(dir=$(dirname "$0")
i=0
while [ $i -lt 40 ]; do
  awk -v b=$i 'BEGIN { for (j = 0; j < 750; j++) printf "\r[download] %5.1f%% of 10.00MiB at 1.00MiB/s", (b * 750 + j) / 300 }'
  sleep 0.05
  i=$((i+1))
done
printf '\r[download]  99.9%% of 10.00MiB at 1.00MiB/s'
while [ ! -e "$dir/end" ]; do [ -d "$dir" ] || exit 1; sleep 0.02; done
)");
  call({"trace", "add", "variable", tk_var::job_progress, "write",
        "apply {args { incr ::bar_changes }}"});
  call({"set", "::bar_changes", "0"});
  const auto started = Clock::now();
  press(widget::btn_download);
  EXPECT_TRUE(progress_shows(99)) << what_shows();
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  const long changes = std::stol(call({"set", "::bar_changes"}));
  std::cout << "[ figures  ] 30,000 progress lines: " << changes << " bar changes in " << seconds
            << " s\n";
  // Each change at least 100 ms after the one before.
  EXPECT_LE(changes, 1 + static_cast<long>(seconds * 10)) << seconds << " s";
  EXPECT_GE(changes, 1);
  step("end");
  ASSERT_TRUE(pump_until([&] { return job_finished(); }));
}

// The most of `times` (in milliseconds, ascending) that fall within any
// one second.
long most_in_one_second(const std::vector<double>& times) {
  long most = 0;
  for (std::size_t first = 0, last = 0; first < times.size(); ++first) {
    while (last < times.size() && times[last] - times[first] < 1000) ++last;
    most = std::max(most, static_cast<long>(last - first));
  }
  return most;
}

// When the X server saw the taskbar button's percentage change (written or
// deleted), in its own milliseconds.
class TaskbarChanges {
 public:
  TaskbarChanges(Tk_Window main, const std::string& toplevel)
      : window_(std::stoul(toplevel, nullptr, 0)),
        atom_(Tk_InternAtom(main, "_NET_WM_XAPP_PROGRESS")) {
    Tk_CreateGenericHandler(on_event, this);
  }
  ~TaskbarChanges() { Tk_DeleteGenericHandler(on_event, this); }
  TaskbarChanges(const TaskbarChanges&) = delete;
  TaskbarChanges& operator=(const TaskbarChanges&) = delete;
  const std::vector<double>& times() const { return times_; }

 private:
  static int on_event(ClientData data, XEvent* event) {
    auto* self = static_cast<TaskbarChanges*>(data);
    if (event->type == PropertyNotify && event->xproperty.window == self->window_ &&
        event->xproperty.atom == self->atom_)
      self->times_.push_back(static_cast<double>(event->xproperty.time));
    return 0;
  }
  const Window window_;
  const Atom atom_;
  std::vector<double> times_;
};

// A flood of progress lines (45,000 in bursts over about three seconds)
// while update jobs start and end one after another beside it, each start
// and end asking for the progress to be shown again: in no second do the
// bar or the taskbar button change more than ten times, and the last
// percentage shows all the same.
TEST_F(StopAndProgressTest, NoSecondOfAFloodHoldsMoreThanTenChanges) {
  open_window(R"(dir=$(dirname "$0")
[ "$1" = -U ] && exit 0
i=0
while [ $i -lt 60 ]; do
  awk -v b=$i 'BEGIN { for (j = 0; j < 750; j++) printf "\r[download] %5.1f%% of 10.00MiB at 1.00MiB/s", (b * 750 + j) / 455 }'
  sleep 0.05
  i=$((i+1))
done
printf '\r[download]  99.9%% of 10.00MiB at 1.00MiB/s'
while [ ! -e "$dir/end" ]; do [ -d "$dir" ] || exit 1; sleep 0.02; done
)");
  const TaskbarChanges taskbar(Tk_MainWindow(tk.raw()), toplevel);
  call({"set", "::bar_times", ""});
  call({"trace", "add", "variable", tk_var::job_progress, "write",
        "apply {args { lappend ::bar_times [expr {[clock microseconds] / 1000.0}] }}"});
  record_status_texts();
  press(widget::btn_download);
  long updates = 0;
  while (!(bar() && bar()->first == 99)) {
    press(widget::btn_update);
    ++updates;
    ASSERT_TRUE(pump_until([&] { return recorded_status_count(UPDATE_OK) == updates; }));
  }
  EXPECT_TRUE(progress_shows(99)) << what_shows();
  std::vector<double> bar_times;
  for (const std::string& time : list_elements(tk.call({"set", "::bar_times"})))
    bar_times.push_back(std::stod(time));
  const double seconds = bar_times.empty() ? 0 : (bar_times.back() - bar_times.front()) / 1000;
  std::cout << "[ figures  ] progress flood beside " << updates << " update jobs: "
            << bar_times.size() << " bar changes and " << taskbar.times().size()
            << " taskbar changes over " << seconds << " s; the most in one second: bar "
            << most_in_one_second(bar_times) << ", taskbar " << most_in_one_second(taskbar.times())
            << "\n";
  EXPECT_GE(seconds, 2.0) << "too short a flood to tell";
  EXPECT_LE(most_in_one_second(bar_times), 10);
  EXPECT_LE(most_in_one_second(taskbar.times()), 10);
  EXPECT_GE(taskbar.times().size(), 2u);
  step("end");
  ASSERT_TRUE(pump_until([&] { return status_text().starts_with("Download complete"); }));
}

}  // namespace
}  // namespace brelquin
