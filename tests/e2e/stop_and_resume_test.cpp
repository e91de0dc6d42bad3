// Stop and continue with the real yt-dlp: a video file served slowly on
// 127.0.0.1 by a server that honours byte ranges (serve_ranges.py). The
// first "Download Selected" is stopped mid-way and leaves its partial file;
// the second continues it where it ended ("Resuming download at byte N")
// and ends with the whole file, which ffprobe reads.
#include "jobs/yt_dlp_jobs.h"
#include "support/real_yt_dlp_fixture.h"
#include "support/process_census.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/tk_fixture.h"


#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

namespace brelquin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tk::Obj;

// About 1.2 MB at 300 kB/s: four seconds for the whole file.
constexpr const char* RATE = "300000";

class StopAndResumeTest : public RealYtDlpTest {
 protected:
  std::unique_ptr<LoopbackHttpServer> serve() override {
    site = home->make_dir("site");
    // Four seconds of a test picture with a tone, as one MP4 file.
    const ProgramResult made = run_program(
        "ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                   "testsrc2=duration=4:size=480x360:rate=25", "-f", "lavfi", "-i",
                   "sine=frequency=440:duration=4", "-c:v", "mpeg4", "-q:v", "3", "-c:a", "aac",
                   "-shortest", site + "/clip.mp4"});
    if (made.status != 0) throw std::runtime_error("ffmpeg made no clip:\n" + made.output);
    return std::make_unique<LoopbackHttpServer>(e2e_folder() + "/serve_ranges.py", site,
                                                std::vector<std::string>{RATE});
  }

  // Gives -1 while the bar does not exist or no geometry manager shows it, so a wait for 10 goes
  // on. Existence is asked first, since "winfo manager" fails on an unknown window. A fraction is
  // cut off: "37.5" gives 37.
  long bar_value() const {
    if (call({"winfo", "exists", widget::progress_bar}) != "1" ||
        call({"winfo", "manager", widget::progress_bar}).empty())
      return -1;
    return std::stol(call({widget::progress_bar, "cget", "-value"}));
  }
  bool pane_holds(const std::string& text) const {
    return pane_text().find(text) != std::string::npos;
  }
  // A missing file counts as 0 bytes. The error value of fs::file_size is the largest uintmax_t,
  // which would pass for a file with content.
  std::uintmax_t size_of(const fs::path& file) const {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
  }

  std::string site;
};

TEST_F(StopAndResumeTest, AStoppedDownloadContinuesWhereItEnded) {
  const std::string desktop = home->path() + "/Desktop";
  const fs::path whole = fs::path(desktop) / "clip.mp4";
  const fs::path part = fs::path(desktop) / "clip.mp4.part";
  const std::uintmax_t size = fs::file_size(site + "/clip.mp4");
  call({Obj::text(widget::url_entry), "insert", "0", Obj::text(server_->url("clip.mp4"))});
  call({"update"});
  const int threads_before = thread_count();

  press(widget::btn_download);
  ASSERT_TRUE(pump_until([&] { return bar_value() >= 10 && size_of(part) > 0; }, 120s))
      << pane_text();
  ASSERT_LT(bar_value(), 90) << "too late to stop mid-way";
  press(widget::btn_stop);
  ASSERT_TRUE(pump_until(
      [&] {
        return !WindowTestAccess::spinner(*window).running && status_text() == DOWNLOAD_STOPPED;
      },
      3s))
      << status_text() << "\n"
      << pane_text();
  EXPECT_EQ(status_color(), COLOR_INFO);
  EXPECT_TRUE(pane_holds("ERROR: Interrupted by user")) << pane_text();
  EXPECT_EQ(pane_lines().back(), "Stopped by the user.");
  const std::uintmax_t kept = size_of(part);
  std::cout << "[ figures  ] stopped with " << kept << " of " << size << " bytes\n";
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, size);
  EXPECT_FALSE(fs::exists(whole));
  EXPECT_TRUE(pump_until([&] { return zombie_children().empty() && thread_count() == threads_before; }))
      << thread_count() << " threads (" << threads_before << " before), "
      << zombie_children().size() << " zombies";

  press(widget::btn_download);
  ASSERT_TRUE(pump_until([&] { return job_finished(); }, 120s)) << pane_text();
  EXPECT_EQ(status_text(), "Download complete \u2014 saved to: " + desktop) << pane_text();
  EXPECT_TRUE(pane_holds("Resuming download at byte ")) << pane_text();
  EXPECT_FALSE(fs::exists(part));
  ASSERT_EQ(size_of(whole), size);
  EXPECT_EQ(read_file(whole.string()) == read_file(site + "/clip.mp4"), true) << "not the same bytes";
  const ProgramResult probed = run_program(
      "ffprobe", {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", whole.string()});
  EXPECT_EQ(probed.status, 0) << probed.output;
  EXPECT_EQ(probed.output, "video\naudio\n");
}

}  // namespace
}  // namespace brelquin
