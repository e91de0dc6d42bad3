// Faults around a job: yt-dlp vanishing between two runs, a child whose
// output ends long before it does, and target folders that cannot exist.
// Each must end in the right verdict, with nothing crashing or hanging.
#include "support/shell_words.h"
#include "support/tk_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const std::string UPDATE_FAILED = "yt-dlp update failed \u2014 see output above.";

class FaultTest : public TkTest {
 protected:
  [[nodiscard]] bool run(const std::string& button) {
    press(button);
    return pump_until([&] { return job_finished(); });
  }
  // Counts in ::verdicts every text the status line is given in green or
  // red: each is a verdict.
  void record_verdicts() {
    call({"rename", widget::status_lbl, "::counted_status_lbl"});
    const std::string body =
        "if {[lindex $args 0] eq {configure} && [lsearch -exact $args -text] >= 0 &&\n"
        "    [lindex $args [expr {[lsearch -exact $args -fg] + 1}]] in {" +
        std::string(COLOR_OK) + " " + COLOR_ERROR + "}} { incr ::verdicts }\n"
        "uplevel 1 [list ::counted_status_lbl {*}$args]";
    call({"proc", widget::status_lbl, "args", tk::Obj::text(body)});
  }
};

// --- yt-dlp goes away after a good run -------------------------------------

struct ToolGone {
  const char* name;
  void (*take_away)(const std::string& path);
  const char* error;  // between "Error: " and ": '<path>'"
};

void PrintTo(const ToolGone& fault, std::ostream* out) { *out << fault.name; }

void remove_file(const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }
void drop_execute_bits(const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0644), 0); }
void replace_by_folder(const std::string& path) {
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
}

class ToolGoneBetweenRuns : public FaultTest, public ::testing::WithParamInterface<ToolGone> {};

TEST_P(ToolGoneBetweenRuns, SecondRunShowsTheErrorAndEndsRed) {
  make_window_with_fake("echo first run\n");
  const std::string path = WindowTestAccess::constants(*window).YT_DLP;
  ASSERT_TRUE(run(widget::btn_update));
  ASSERT_EQ(pane_lines(), (Lines{"first run", "", "[Exit code: 0]"}));
  ASSERT_EQ(status_color(), COLOR_OK);

  GetParam().take_away(path);
  ASSERT_TRUE(run(widget::btn_update));
  EXPECT_EQ(pane_lines(), Lines{"Error: " + std::string(GetParam().error) + ": '" + path + "'"});
  EXPECT_EQ(status_text(), UPDATE_FAILED);
  EXPECT_EQ(status_color(), COLOR_ERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ToolGoneBetweenRuns,
    ::testing::Values(
        ToolGone{"Removed", remove_file, "[Errno 2] No such file or directory"},
        ToolGone{"NoLongerExecutable", drop_execute_bits, "[Errno 13] Permission denied"},
        ToolGone{"ReplacedByAFolder", replace_by_folder, "[Errno 13] Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the output ends long before the child does, or after it ---------------

struct EarlyEnd {
  const char* name;
  const char* script;
};

void PrintTo(const EarlyEnd& fault, std::ostream* out) { *out << fault.name; }

class OutputAndChildEndApart : public FaultTest, public ::testing::WithParamInterface<EarlyEnd> {};

// The child is waited for once its output ends, so the verdict and the exit
// status come only when both the output and the child have ended. The fake
// holds the later of the two until the test opens its gate: however slowly
// the machine runs, no verdict may come before that.
TEST_P(OutputAndChildEndApart, VerdictWaitsForBothAndCarriesTheStatus) {
  make_window_with_fake(GetParam().script);
  press(widget::btn_update);
  ASSERT_TRUE(pump_until([&] { return pane_text() == "before\n"; })) << pane_text();
  pump_for(800ms);
  EXPECT_FALSE(job_finished()) << status_text();
  EXPECT_TRUE(WindowTestAccess::spinner(*window).running);

  home->write_file("bin/gate", "");
  ASSERT_TRUE(pump_until([&] { return job_finished(); }));
  EXPECT_EQ(pane_lines(), (Lines{"before", "", "[Exit code: 3]"}));
  EXPECT_EQ(status_text(), UPDATE_FAILED);
}

// Each fake waits, without output, until the test creates "gate" beside it
// (or its folder goes away with the test).
INSTANTIATE_TEST_SUITE_P(
    Faults, OutputAndChildEndApart,
    ::testing::Values(
        EarlyEnd{"ChildClosesItsOutputAndRunsOn",
                 "echo before\nexec >&- 2>&-\n"
                 "d=$(dirname \"$0\")\nuntil [ -e \"$d/gate\" ] || [ ! -d \"$d\" ]; do sleep 0.05; done\n"
                 "exit 3\n"},
        EarlyEnd{"GrandchildHoldsTheOutputAfterTheChildExits",
                 "echo before\nd=$(dirname \"$0\")\n"
                 "(until [ -e \"$d/gate\" ] || [ ! -d \"$d\" ]; do sleep 0.05; done) &\nexit 3\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the target folder cannot be made ---------------------------------------

struct UnusableTarget {
  const char* name;
  const char* home;                // inside the temporary folder
  std::vector<const char*> files;  // made first, inside the temporary folder
};

void PrintTo(const UnusableTarget& fault, std::ostream* out) { *out << fault.name; }

// Writes where the template points, as yt-dlp would, and fails as it would.
constexpr const char* WRITING_FAKE =
    "template=$5\n"
    "dir=${template%/*}\n"
    "echo \"[download] Destination: $dir/video.mp4\"\n"
    "if ! (echo part > \"$dir/video.mp4.part\") 2>/dev/null; then\n"
    "  echo \"ERROR: unable to open for writing: $dir/video.mp4.part\" >&2\n"
    "  exit 1\n"
    "fi\n";

class UnusableTargetFolder : public FaultTest,
                             public ::testing::WithParamInterface<UnusableTarget> {};

TEST_P(UnusableTargetFolder, DownloadRunsAndFailsWithTheToolsOwnError) {
  home = std::make_unique<TempDir>();
  for (const char* file : GetParam().files) home->write_file(file, "in the way\n");
  const std::string fake = home->write_script("bin/yt-dlp", WRITING_FAKE);
  const std::string desktop = home->file(GetParam().home) + "/Desktop";

  testing::internal::CaptureStderr();
  make_window(constants_for(home->file(GetParam().home), fake));
  EXPECT_EQ(footer_text(), "Using binary: " + fake + "\nSaving downloads to: " + desktop);
  call({tk::Obj::text(widget::url_entry), "insert", "0", "https://example.com/watch?v=abc"});
  ASSERT_TRUE(run(widget::btn_download)) << pane_text();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  EXPECT_EQ(pane_lines(), (Lines{"Downloading with format: best",
                                 "[download] Destination: " + desktop + "/video.mp4",
                                 "ERROR: unable to open for writing: " + desktop + "/video.mp4.part",
                                 "", "[Exit code: 1]"}));
  EXPECT_EQ(status_text(), "Download failed \u2014 see output above.");
  EXPECT_EQ(status_color(), COLOR_ERROR);
  EXPECT_FALSE(std::filesystem::is_directory(desktop));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnusableTargetFolder,
    ::testing::Values(UnusableTarget{"HomeUnderARegularFile", "plain_file/home", {"plain_file"}},
                      UnusableTarget{"DesktopIsARegularFile", "home", {"home/Desktop"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the toolkit refuses the download's first line ---------------------------

// The output pane refuses "Downloading with format: ..." in any form: the
// job still ends in exactly one verdict (the spinner stops, the taskbar
// button and Stop go), after an "Error: " line, and starts no child.
TEST_F(FaultTest, AFirstLineTheToolkitRefusesStillEndsInOneVerdict) {
  make_window_with_fake("echo ran > \"$(dirname \"$0\")/ran\"\n");
  call({"rename", widget::log_box, "::accepting_log_box"});
  call({"proc", widget::log_box, "args",
        "if {[lindex $args 0] eq {insert} && [string match {Downloading with format*} [lindex $args 2]]} {\n"
        "  error {the pane refuses this line}\n"
        "}\n"
        "uplevel 1 [list ::accepting_log_box {*}$args]"});
  call({"set", "::verdicts", "0"});
  record_verdicts();
  call({tk::Obj::text(widget::url_entry), "insert", "0", "https://example.com/watch?v=abc"});
  testing::internal::CaptureStderr();
  ASSERT_TRUE(run(widget::btn_download)) << pane_text();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(status_text(), "Download failed \u2014 see output above.");
  EXPECT_EQ(status_color(), COLOR_ERROR);
  const Lines lines = pane_lines();
  ASSERT_EQ(lines.size(), 1u) << pane_text();
  EXPECT_TRUE(lines[0].starts_with("Error: ")) << lines[0];
  EXPECT_NE(lines[0].find("the pane refuses this line"), std::string::npos) << lines[0];
  EXPECT_EQ(call({"winfo", "exists", widget::status_row}), "0") << "Stop stays";
  EXPECT_FALSE(std::filesystem::exists(home->file("bin/ran"))) << "a child started";
  EXPECT_EQ(call({"set", "::verdicts"}), "1");
  call({"rename", widget::log_box, ""});
  call({"rename", "::accepting_log_box", widget::log_box});
}

}  // namespace
}  // namespace brelquin
