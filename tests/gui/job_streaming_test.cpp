// How a job's output reaches the pane: line ends, live streaming, long
// output, overlapping jobs, and the hand-over while a modal box is open.
#include "gui/job_test_support.h"

#include <fstream>
#include <map>
#include <regex>

namespace brelquin {
namespace {

using tk::Obj;

const std::vector<std::string> EXIT_0_TAIL = {"", "[Exit code: 0]"};

struct LineCase {
  const char* name;
  const char* script;
  std::vector<std::string> lines;  // before the exit-status tail
};

// Test names and messages show the case by its name.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class LineEnds : public JobTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineEnds, SplitAsWritten) {
  make_window_running(GetParam().script);
  ASSERT_TRUE(run_update()) << pane_text();
  EXPECT_EQ(pane_lines(), concat(GetParam().lines, EXIT_0_TAIL));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEnds,
    ::testing::Values(
        LineCase{"CrLfAndCrAndUnfinishedLastLine", "printf 'a\\r\\nb\\rc'", {"a", "b", "c"}},
        // Both streams share one pipe: stderr finishes stdout's line.
        LineCase{"StdoutLineFinishedOnStderr", "printf 'c'\nprintf 'warn\\n' >&2", {"cwarn"}},
        // The CR is held back until the next read shows the LF.
        LineCase{"CrLfSplitAcrossWrites", "printf 'x\\r'\nsleep 0.2\nprintf '\\ny\\n'", {"x", "y"}},
        LineCase{"LoneCrBeforeAPause", "printf 'x\\r'\nsleep 0.2\nprintf 'y\\n'", {"x", "y"}},
        LineCase{"EmptyLinesKept", "printf 'a\\n\\n\\nb\\n\\n'", {"a", "", "", "b", ""}},
        LineCase{"TrailingCrCr", "printf 'a\\r\\r'", {"a", ""}},
        LineCase{"StderrInterleavedInWriteOrder",
                 "echo o1\necho e1 >&2\necho o2\necho e2 >&2\necho o3",
                 {"o1", "e1", "o2", "e2", "o3"}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(JobTest, DecodesOutputInTheConfiguredEncoding) {
  make_window_running("printf 'caf\\351\\n'", "ISO-8859-1");
  ASSERT_TRUE(run_update()) << pane_text();
  EXPECT_EQ(pane_lines(), concat({"caf\u00e9"}, EXIT_0_TAIL));
}

// The fake prints its second line only once the test has seen the first and
// opens the gate (it gives up once the test's folder is gone).
TEST_F(JobTest, LinesShowWhileTheChildStillRuns) {
  make_window_running(
      "echo first\n"
      "d=$(dirname \"$0\")\nuntil [ -e \"$d/gate\" ] || [ ! -d \"$d\" ]; do sleep 0.02; done\n"
      "echo second\n");
  press(widget::btn_update);
  ASSERT_TRUE(pump_until([&] { return pane_text().find("first") != std::string::npos; }));
  EXPECT_EQ(pane_text().find("second"), std::string::npos);
  EXPECT_TRUE(WindowTestAccess::spinner(*window).running);

  const long turns = WindowTestAccess::spinner(*window).ticks;
  EXPECT_TRUE(pump_until([&] { return WindowTestAccess::spinner(*window).ticks >= turns + 2; },
                         std::chrono::seconds(5)));
  EXPECT_EQ(pane_text().find("second"), std::string::npos);

  std::ofstream(note("gate")).put('\n');
  ASSERT_TRUE(pump_until([&] { return job_finished(); }));
  EXPECT_EQ(pane_lines(), concat({"first", "second"}, EXIT_0_TAIL));
}

TEST_F(JobTest, LongOutputArrivesWholeInOrderWithItsEndInView) {
  make_window_running("i=1\nwhile [ $i -le 500 ]; do echo \"line $i\"; i=$((i+1)); done\n");
  ASSERT_TRUE(run_update());
  EXPECT_EQ(pane_lines(), concat(numbered_lines("line ", 500), EXIT_0_TAIL));

  call({"update", "idletasks"});
  const Obj box = Obj::text(widget::log_box);
  const std::string view = call({"lindex", Obj::text(call({box, "yview"})), "1"});
  const std::string last_line_box = call({box, "bbox", "end-1c linestart"});
  EXPECT_TRUE(std::stod(view) == 1.0 || !last_line_box.empty())
      << "yview ends at " << view << ", last line's box: '" << last_line_box << "'";
}

// Lines "<pid> <n>" of each fake, grouped by pid, in pane order.
std::map<std::string, std::vector<std::string>> numbers_by_tag(
    const std::vector<std::string>& lines) {
  static const std::regex tagged("([0-9]+) ([0-9]+)");
  std::map<std::string, std::vector<std::string>> numbers;
  std::smatch match;
  for (const std::string& line : lines) {
    if (std::regex_match(line, match, tagged)) numbers[match[1]].push_back(match[2]);
  }
  return numbers;
}

TEST_F(JobTest, TwoOverlappingJobsEachKeepTheirOrderAndSetAVerdict) {
  // Each fake tags its lines with its own process id.
  make_window_running("i=1\nwhile [ $i -le 200 ]; do echo \"$$ $i\"; i=$((i+1)); done\n");
  record_status_texts();
  press(widget::btn_update);
  press(widget::btn_update);
  ASSERT_TRUE(pump_until([&] { return recorded_status_count(UPDATE_OK) == 2; })) << pane_text();

  const std::vector<std::string> lines = pane_lines();
  const auto numbers = numbers_by_tag(lines);
  ASSERT_EQ(numbers.size(), 2u) << pane_text();
  for (const auto& [tag, sequence] : numbers)
    EXPECT_EQ(sequence, numbered_lines("", 200)) << "job of fake " << tag;
  EXPECT_EQ(count_lines_equal(lines, "[Exit code: 0]"), 2);
  EXPECT_EQ(lines.size(), 2u * (200 + 2));
  EXPECT_EQ(status_text(), UPDATE_OK);
  EXPECT_EQ(status_color(), COLOR_OK);
  EXPECT_FALSE(WindowTestAccess::spinner(*window).running);
}

// tk_messageBox stand-in: records its arguments and the pane, then runs a
// nested event loop as the real modal box does, until a verdict shows (or
// 15 s pass), recording the pane and status line at that moment.
std::string modal_box_stub(const std::string& log_box, const std::string& status_lbl) {
  return "proc tk_messageBox args {\n"
         "  set ::box_args $args\n"
         "  set ::pane_at_open [" + log_box + " get 1.0 end-1c]\n"
         "  set ::box_deadline [expr {[clock milliseconds] + 15000}]\n"
         "  set ::box_closed 0\n"
         "  after 50 watch_box\n"
         "  vwait ::box_closed\n"
         "  return ok\n"
         "}\n"
         "proc watch_box {} {\n"
         "  set colour [" + status_lbl + " cget -fg]\n"
         "  if {$colour in {#2e7d32 #c62828} || [clock milliseconds] > $::box_deadline} {\n"
         "    set ::pane_in_box [" + log_box + " get 1.0 end-1c]\n"
         "    set ::status_in_box [" + status_lbl + " cget -text]\n"
         "    set ::box_closed 1\n"
         "  } else {\n"
         "    after 50 watch_box\n"
         "  }\n"
         "}\n";
}

TEST_F(JobTest, JobKeepsStreamingAndEndsWhileTheWarningBoxIsOpen) {
  make_window_running(
      "i=1\nwhile [ $i -le 5 ]; do echo \"tick $i\"; sleep 0.1; i=$((i+1)); done\n");
  call({"eval", Obj::text(modal_box_stub(widget::log_box, widget::status_lbl))});
  call({Obj::text(widget::url_entry), "delete", "0", "end"});

  press(widget::btn_update);
  press(widget::btn_get);  // no address: the warning box opens and waits

  EXPECT_EQ(call({"set", "::box_args"}),
            "-icon warning -type ok -title {Invalid URL} -message {Please paste a valid video URL.}");
  EXPECT_EQ(call({"set", "::pane_at_open"}), "");
  EXPECT_EQ(call({"set", "::status_in_box"}), UPDATE_OK);
  EXPECT_EQ(call({"set", "::pane_in_box"}),
            "tick 1\ntick 2\ntick 3\ntick 4\ntick 5\n\n[Exit code: 0]\n");
}

}  // namespace
}  // namespace brelquin
