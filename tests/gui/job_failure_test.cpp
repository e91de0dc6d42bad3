// Jobs that fail before or while reading: a yt-dlp that cannot be started,
// one found only through the child's PATH, and output that cannot be
// decoded (whose child must be neither left blocked nor left unreaped).
#include "gui/job_test_support.h"
#include "jobs/tool_job.h"
#include "support/scoped_env.h"
#include "support/stderr_capture.h"

#include <signal.h>

namespace brelquin {
namespace {

using namespace std::string_literals;

// Whatever happens in the test, the fake does not outlive it.
class KillAtEnd {
 public:
  // Made as soon as the fake's pid is known, so that an assertion failing later still ends the
  // fake.
  explicit KillAtEnd(pid_t pid) : pid_(pid) {}
  ~KillAtEnd() {
    // A pid of 0 or below must not reach kill, which would take it for a whole group of processes.
    // A fake that is already reaped has no state and gets no signal.
    if (pid_ > 0 && process_state(pid_)) ::kill(pid_, SIGKILL);
  }
  KillAtEnd(const KillAtEnd&) = delete;
  KillAtEnd& operator=(const KillAtEnd&) = delete;

 private:
  pid_t pid_;
};

// The ways in which a start can fail; program_for turns each into the program's path or name.
enum class Program { missing_file, not_executable, bare_name_not_on_path };

struct StartFailure {
  const char* name;
  Program program;
  const char* error;  // between "Error: " and ": '<program>'"
};

// Test names and messages show the case by its name.
void PrintTo(const StartFailure& c, std::ostream* out) { *out << c.name; }

class UnstartableYtDlp : public JobTest, public ::testing::WithParamInterface<StartFailure> {
 protected:
  // Needs the home folder to exist already. The missing file is only named, not written; the
  // second is written with mode 0644, so executing it is refused; the last has no slash, so it is
  // looked up on PATH.
  std::string program_for(Program program) {
    switch (program) {
      case Program::missing_file:
        return home->file("bin/yt-dlp");
      case Program::not_executable:
        return home->write_script("bin/yt-dlp", "echo should not run\n", 0644);
      case Program::bare_name_not_on_path:
        return "brelquin-test-no-such-yt-dlp";
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return {};
  }
};

TEST_P(UnstartableYtDlp, ShowsOneErrorLineAndTheFailedVerdict) {
  home = std::make_unique<TempDir>();
  const std::string program = program_for(GetParam().program);
  make_window(constants_for(home->path(), program));

  ASSERT_TRUE(run_update());
  // The whole pane is compared, so an extra line such as an exit code would fail: no child ran
  // that could have one. The missing bare name gives "Error: [Errno 2] No such file or directory:
  // 'brelquin-test-no-such-yt-dlp'".
  EXPECT_EQ(pane_lines(), std::vector<std::string>{std::string("Error: ") + GetParam().error +
                                                   ": '" + program + "'"});
  EXPECT_EQ(status_text(), UPDATE_FAILED);
  EXPECT_EQ(status_color(), COLOR_ERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnstartableYtDlp,
    ::testing::Values(
        StartFailure{"MissingFile", Program::missing_file, "[Errno 2] No such file or directory"},
        StartFailure{"NotExecutable", Program::not_executable, "[Errno 13] Permission denied"},
        StartFailure{"BareNameNotOnPath", Program::bare_name_not_on_path,
                     "[Errno 2] No such file or directory"}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.name); });

// The window is given the bare name only, yet the fake must report its full path under tools,
// which shows where the lookup found it. The changed PATH has to stay in place until the job has
// started.
TEST_F(JobTest, BareNameIsFoundOnTheChildsPath) {
  home = std::make_unique<TempDir>();
  home->write_script("tools/brelquin-test-fake-yt-dlp", "echo \"found as $0\"\n");
  ScopedEnvVar path("PATH", home->file("tools") + ":/usr/bin:/bin");
  make_window(constants_for(home->path(), "brelquin-test-fake-yt-dlp"));

  ASSERT_TRUE(run_update()) << pane_text();
  EXPECT_EQ(pane_lines(),
            (std::vector<std::string>{"found as " + home->file("tools/brelquin-test-fake-yt-dlp"),
                                      "", "[Exit code: 0]"}));
  EXPECT_EQ(status_color(), COLOR_OK);
}

// Goes in front of a fake's script, so the pid is noted before any output. $$ is the shell that
// runs the script, and the note lies beside the script, where wait_for_pid_note expects it.
const char* const WRITE_PID = "echo $$ > \"$(dirname \"$0\")/pid\"\n";

// "ok", the "Error: " line, and, when the child still ran then (`stopped`:
// yes, no, or either for a child that may just be ending), the line saying
// that the job stopped it.
enum class Stopped { yes, no, either };
void expect_ok_then_decode_error(std::vector<std::string> lines, Stopped stopped = Stopped::no) {
  const bool has_stop_line = !lines.empty() && lines.back() == STOPPED_AFTER_FAILURE_LINE;
  if (stopped != Stopped::either) {
    EXPECT_EQ(has_stop_line, stopped == Stopped::yes);
  }
  if (has_stop_line) lines.pop_back();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ok");
  EXPECT_TRUE(lines[1].starts_with("Error: ")) << lines[1];
  EXPECT_NE(lines[1].find("UTF-8"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("0xff"), std::string::npos) << lines[1];
}

struct BadByteCase {
  const char* name;
  const char* script;  // after the fake has noted its pid
};

// Test names and messages show the case by its name.
void PrintTo(const BadByteCase& c, std::ostream* out) { *out << c.name; }

// Both fakes end by themselves soon after the bad byte, so the child can be reaped without being
// killed.
class UndecodableOutput : public JobTest, public ::testing::WithParamInterface<BadByteCase> {};

TEST_P(UndecodableOutput, ErrorLineAndFailedVerdictThenTheChildIsReaped) {
  make_window_running(std::string(WRITE_PID) + GetParam().script);
  ASSERT_TRUE(run_update()) << pane_text();
  const pid_t fake = wait_for_pid_note();
  ASSERT_GT(fake, 0);
  KillAtEnd cleanup(fake);

  const std::vector<std::string> lines = pane_lines();
  expect_ok_then_decode_error(lines, Stopped::either);
  EXPECT_FALSE(any_line_contains(lines, "[Exit code")) << pane_text();
  EXPECT_EQ(status_text(), UPDATE_FAILED);
  EXPECT_EQ(status_color(), COLOR_ERROR);
  EXPECT_TRUE(pump_until([&] { return !process_state(fake); }, std::chrono::seconds(10)))
      << "fake " << fake << " is in state " << process_state(fake).value_or('?');
}

// The pause in the first case lets "ok" be read before the bad byte comes. In the second both come
// in one write, so the good line must be saved from the same data that fails to decode.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndecodableOutput,
    ::testing::Values(
        BadByteCase{"BadByteInALaterWrite",
                    "printf 'ok\\n'\nsleep 0.2\nprintf '\\377'\nprintf 'after\\nmore\\n'\n"},
        BadByteCase{"BadByteInTheSameWrite", "printf 'ok\\n\\377after\\nmore\\n'\n"}),
    [](const ::testing::TestParamInfo<BadByteCase>& info) { return std::string(info.param.name); });

// The status line refuses the verdict colours with `message`, so showing a
// job's verdict fails; the spinner's blue frames still show.
void refuse_verdicts(const tk::Interp& tk, const std::string& status_lbl,
                     const std::string& message) {
  // The message travels in a variable and is not pasted into the procedure's body, so no character
  // of it can be read as Tcl.
  tk.set_var("::refusal", tk::Obj::text(message));
  // The rename has to come before the proc: defining a procedure over the widget's command would
  // delete that command, and the label with it. Hence the window must exist before this function
  // is called.
  tk.call({"rename", tk::Obj::text(status_lbl), "::refusing_status_lbl"});
  // Calls without either colour are passed on to the renamed command with their words intact, so
  // the label otherwise works as before.
  tk.call({"proc", tk::Obj::text(status_lbl), "args",
           "if {[lsearch -exact $args #c62828] >= 0 || [lsearch -exact $args #2e7d32] >= 0} {\n"
           "  error $::refusal\n"
           "}\n"
           "uplevel 1 [list ::refusing_status_lbl {*}$args]"});
}

TEST_F(JobTest, ChildIsReapedWhenTheVerdictCannotBeShown) {
  make_window_running(std::string(WRITE_PID) + "printf 'ok\\n\\377'\nsleep 1\n");
  refuse_verdicts(tk, widget::status_lbl, "no verdict today");
  const StderrCapture captured;
  press(widget::btn_update);
  const pid_t fake = wait_for_pid_note();
  ASSERT_GT(fake, 0);
  KillAtEnd cleanup(fake);
  const bool reaped = pump_until([&] { return !process_state(fake); }, std::chrono::seconds(10));
  // The job's thread reports its failure once the child is reaped.
  const bool reported = pump_until(
      [&] { return captured.text().find("no verdict today") != std::string::npos; });
  EXPECT_TRUE(reaped) << "fake " << fake << " is in state " << process_state(fake).value_or('?');
  expect_ok_then_decode_error(pane_lines(), Stopped::yes);
  EXPECT_TRUE(reported) << captured.text();
}

TEST_F(JobTest, AJobFailureReachesStandardErrorAsUtf8) {
  make_window_running("exit 3\n");
  // The s suffix makes a std::string that keeps the NUL and the text behind it; a plain literal
  // would be cut there. Tcl holds a NUL internally as two bytes, so the message must be converted
  // back to match byte for byte.
  const std::string message = "refused \xF0\x9F\x98\x80 and \0 after the NUL"s;
  refuse_verdicts(tk, widget::status_lbl, message);
  const StderrCapture captured;
  press(widget::btn_update);
  // Only the status label refuses, so the pane still gets its exit line, which proves that the job
  // itself ran to the end.
  const bool exited = pump_until([&] { return any_line_contains(pane_lines(), "[Exit code: 3]"); });
  const std::string expected = "brelquin: a job ended unexpectedly: " + message + "\n";
  const bool reported =
      pump_until([&] { return captured.text().find(expected) != std::string::npos; });
  ASSERT_TRUE(exited) << pane_text();
  EXPECT_TRUE(reported) << captured.text();
}

// A child that writes on after a bad byte, unseen, is not left running:
// the job stops it as Stop does (SIGINT first), reaps it and says so, then
// shows its failure verdict. Stop stays until then.
TEST_F(JobTest, ChildWritingOnAfterABadByteIsStoppedAndReaped) {
  make_window_running(std::string(WRITE_PID) + "printf 'ok\\n\\377'\nwhile :; do echo x; done\n");
  ASSERT_TRUE(run_update()) << pane_text();
  const pid_t fake = wait_for_pid_note();
  ASSERT_GT(fake, 0);
  KillAtEnd cleanup(fake);
  expect_ok_then_decode_error(pane_lines(), Stopped::yes);
  EXPECT_EQ(status_text(), UPDATE_FAILED);
  EXPECT_EQ(status_color(), COLOR_ERROR);
  EXPECT_FALSE(process_state(fake)) << "fake " << fake << " is in state "
                                    << process_state(fake).value_or('?');
  EXPECT_EQ(call({"winfo", "exists", widget::btn_stop}), "0");
}

}  // namespace
}  // namespace brelquin
