// The whole way with the real yt-dlp and ffmpeg: an HLS site made by
// make_hls_site.sh, served on 127.0.0.1, listed with "Get Formats" and
// downloaded with "Download Selected" into a temporary HOME.
#include "support/real_yt_dlp_fixture.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/tk_fixture.h"


#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

namespace brelquin {
namespace {

namespace fs = std::filesystem;
using tk::Obj;

constexpr auto JOB_TIMEOUT = std::chrono::seconds(120);

// The site is made once per test process; later tests reuse it.
const std::string& hls_site() {
  static const auto folder = std::make_unique<TempDir>();
  static const std::string site = [] {
    const std::string dir = folder->path() + "/site";
    const ProgramResult made =
        run_program("/bin/sh", {e2e_folder() + "/make_hls_site.sh", dir});
    if (made.status != 0) throw std::runtime_error("make_hls_site.sh failed:\n" + made.output);
    return dir;
  }();
  return site;
}

// The regular files directly in `folder`.
std::vector<fs::path> files_in(const std::string& folder) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}

struct Streams {
  bool audio = false;
  bool video = false;
  std::string video_size;  // "1280x720"
};

Streams probe(const fs::path& file) {
  const ProgramResult probed =
      run_program("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,width,height",
                              "-of", "default=noprint_wrappers=1", file.string()});
  EXPECT_EQ(probed.status, 0) << probed.output;
  Streams streams;
  std::string width;
  std::size_t start = 0;
  while (start < probed.output.size()) {
    const std::size_t end = probed.output.find('\n', start);
    const std::string line = probed.output.substr(start, end - start);
    start = end == std::string::npos ? probed.output.size() : end + 1;
    if (line == "codec_type=audio") streams.audio = true;
    if (line == "codec_type=video") streams.video = true;
    if (line.starts_with("width=")) width = line.substr(6);
    if (line.starts_with("height=")) streams.video_size = width + "x" + line.substr(7);
  }
  return streams;
}

// Sign changes in the second second of the first audio track, decoded to
// mono 16-bit samples: about twice the tone's frequency.
long zero_crossings_per_second(const fs::path& file) {
  const ProgramResult decoded =
      run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", file.string(), "-map", "0:a:0",
                             "-ss", "1", "-t", "1", "-f", "s16le", "-ac", "1", "-ar", "44100", "-"});
  EXPECT_EQ(decoded.status, 0);
  long crossings = 0;
  bool was_negative = false;
  for (std::size_t i = 0; i + 1 < decoded.output.size(); i += 2) {
    std::int16_t sample;
    std::memcpy(&sample, decoded.output.data() + i, sizeof sample);  // little-endian host
    const bool negative = sample < 0;
    if (i > 0 && negative != was_negative) ++crossings;
    was_negative = negative;
  }
  return crossings;
}

class HlsDownloadTest : public RealYtDlpTest {
 protected:
  std::unique_ptr<LoopbackHttpServer> serve() override {
    return std::make_unique<LoopbackHttpServer>(e2e_folder() + "/serve_http.py", hls_site());
  }

  void set_variable(const std::string& name, const char* value) {
    tk.set_var(name.c_str(), Obj(value));
  }

  // The list index of the first row whose line holds `text`.
  std::optional<int> row_holding(const std::string& text) const {
    for (std::size_t i = 0; i < WindowTestAccess::format_rows(*window).size(); ++i)
      if (WindowTestAccess::format_rows(*window)[i].line.find(text) != std::string::npos)
        return static_cast<int>(i);
    return std::nullopt;
  }

  void choose_row(int index) {
    call({Obj::text(widget::fmt_list), "selection", "clear", "0", "end"});
    call({Obj::text(widget::fmt_list), "selection", "set", Obj::number(index)});
  }

  [[nodiscard]] bool press_and_wait(const std::string& button) {
    press(button);
    return pump_until([&] { return job_finished(); }, JOB_TIMEOUT);
  }

};

TEST_F(HlsDownloadTest, ListsTheVariantsAndDownloadsTheChosenOnes) {
  const std::string desktop = home->path() + "/Desktop";
  const std::string videos = home->path() + "/Videos";
  ASSERT_EQ(window->target_folder(), desktop);

  // Get Formats, with the address inside a sentence.
  call({Obj::text(widget::url_entry), "insert", "0",
        Obj::text("Here it is: " + server_->url("master.m3u8") + ", enjoy")});
  ASSERT_TRUE(press_and_wait(widget::btn_get)) << pane_text();
  ASSERT_EQ(status_text(), "Formats loaded \u2014 4 option(s) found.") << pane_text();
  EXPECT_EQ(status_color(), COLOR_OK);
  ASSERT_EQ(list_items().size(), 4u);
  int audio_rows = 0;
  int video_rows = 0;
  for (const FormatRow& row : WindowTestAccess::format_rows(*window)) {
    if (row.fmt_id.starts_with("aud-")) ++audio_rows;
    if (row.line.find("video only") != std::string::npos) ++video_rows;
  }
  EXPECT_EQ(audio_rows, 2) << pane_text();
  EXPECT_EQ(video_rows, 2) << pane_text();
  const std::optional<int> row_720 = row_holding("1280x720");
  const std::optional<int> row_360 = row_holding("640x360");
  ASSERT_TRUE(row_720 && row_360) << pane_text();

  // 720p with the English audio, to the desktop.
  choose_row(*row_720);
  set_variable(tk_var::force_english, "1");
  set_variable(tk_var::site_mode, "youtube");
  ASSERT_TRUE(press_and_wait(widget::btn_download)) << pane_text();
  ASSERT_EQ(status_text(), "Download complete \u2014 saved to: " + desktop) << pane_text();
  EXPECT_EQ(status_color(), COLOR_OK);
  EXPECT_EQ(pane_lines().front(),
            "Downloading with format: " + WindowTestAccess::format_rows(*window)[*row_720].fmt_id +
                "+bestaudio[acodec!=?opus][language=en]");
  const std::vector<fs::path> saved = files_in(desktop);
  ASSERT_EQ(saved.size(), 1u);
  const Streams streams = probe(saved[0]);
  EXPECT_TRUE(streams.video);
  EXPECT_EQ(streams.video_size, "1280x720");
  ASSERT_TRUE(streams.audio);
  // English is the 440 Hz tone (880 crossings a second), German 880 Hz.
  const long crossings = zero_crossings_per_second(saved[0]);
  EXPECT_GT(crossings, 800);
  EXPECT_LT(crossings, 960);

  // 360p as the bare format ID, to Videos.
  choose_row(*row_360);
  set_variable(tk_var::save_dir, "videos");
  set_variable(tk_var::site_mode, "other");
  ASSERT_TRUE(press_and_wait(widget::btn_download)) << pane_text();
  EXPECT_EQ(pane_lines().front(),
            "Downloading with format: " + WindowTestAccess::format_rows(*window)[*row_360].fmt_id);
  EXPECT_EQ(WindowTestAccess::format_rows(*window)[*row_360].fmt_id.find('+'), std::string::npos);
  EXPECT_EQ(status_text(), "Download complete \u2014 saved to: " + videos) << pane_text();
  EXPECT_EQ(status_color(), COLOR_OK);
  const std::vector<fs::path> saved_to_videos = files_in(videos);
  ASSERT_EQ(saved_to_videos.size(), 1u);
  EXPECT_EQ(probe(saved_to_videos[0]).video_size, "640x360");
}

// yt-dlp names the file by title alone: a second format of the same video
// finds the first one's file and fetches nothing. The window says so in
// the neutral colour and leaves the file as it was.
TEST_F(HlsDownloadTest, ASecondFormatOfTheSameVideoSaysTheFileIsAlreadyThere) {
  const std::string desktop = home->path() + "/Desktop";
  call({Obj::text(widget::url_entry), "insert", "0", Obj::text(server_->url("master.m3u8"))});
  ASSERT_TRUE(press_and_wait(widget::btn_get)) << pane_text();
  const std::optional<int> row_720 = row_holding("1280x720");
  const std::optional<int> row_360 = row_holding("640x360");
  ASSERT_TRUE(row_720 && row_360) << pane_text();
  set_variable(tk_var::site_mode, "other");

  choose_row(*row_360);
  ASSERT_TRUE(press_and_wait(widget::btn_download)) << pane_text();
  ASSERT_EQ(status_text(), "Download complete \u2014 saved to: " + desktop) << pane_text();
  EXPECT_EQ(status_color(), COLOR_OK);

  choose_row(*row_720);
  ASSERT_TRUE(press_and_wait(widget::btn_download)) << pane_text();
  EXPECT_EQ(status_text(),
            "Nothing downloaded \u2014 a file of the same name is already in: " + desktop)
      << pane_text();
  EXPECT_EQ(status_color(), COLOR_INFO);
  const std::vector<std::string> lines = pane_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "[download] " + desktop + "/master.mp4 has already been downloaded"),
            lines.end())
      << pane_text();
  const std::vector<fs::path> saved = files_in(desktop);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].filename(), "master.mp4");
  EXPECT_EQ(probe(saved[0]).video_size, "640x360");
}

}  // namespace
}  // namespace brelquin
