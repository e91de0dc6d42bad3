// "Download Selected" against a fake yt-dlp: the chosen row becomes the
// format selector, the Save-to folder the output template, and both reach
// yt-dlp exactly as built, whatever characters they hold.
#include "support/fake_tool_fixture.h"
#include "support/listing_text.h"

#include <filesystem>
#include <optional>

namespace brelquin {
namespace {

using Lines = std::vector<std::string>;

// SetUp places this inside a sentence with a full stop after it, yet the tests expect exactly
// these characters among the tool's arguments, so they also check that the address is cut out of
// its surroundings.
constexpr const char* ADDRESS = "https://example.com/watch?v=abc";

constexpr const char* ROW_HLS = "hls-720 mp4   1280x720   |  9.1MiB";

std::string listing_of(const Lines& rows) { return format_listing(rows, "abc"); }

constexpr const char* DOWNLOAD_OUTPUT =
    "[info] abc: Downloading 1 format(s)\n"
    "[download] Destination: somewhere\n";

class DownloadTest : public FakeToolTest {
 protected:
  // The order matters: the listing fills the rows first, then the fake's output is replaced, so a
  // later press on the download button gets download text instead of a listing.
  void SetUp() override {
    FakeToolTest::SetUp();
    open_window();
    load_formats(std::string("Watch this: ") + ADDRESS + ".", listing_of({ROW_140, ROW_137, ROW_HLS}));
    fake->set_output(DOWNLOAD_OUTPUT);
  }

  // Counts from 0. Tk adds the entry to whatever is already selected and raises no
  // <<ListboxSelect>> event for a selection made by a script.
  void select_row(int index) { call({tk::Obj::text(widget::fmt_list), "selection", "set",
                                     tk::Obj::number(index)}); }
  // Gives indices as text, not the entries themselves: with the second row chosen the result is
  // {"1"}.
  Lines selection() const {
    return list_elements(tk.call({tk::Obj::text(widget::fmt_list), "curselection"}));
  }
  std::string desktop() const { return home->path() + "/Desktop"; }
  std::string videos() const { return home->path() + "/Videos"; }
};

TEST_F(DownloadTest, DownloadsTheChosenRowWithEnglishAudioToTheDesktop) {
  const auto rows_before = rows();
  select_row(1);
  set_variable(tk_var::site_mode, "youtube");
  set_variable(tk_var::force_english, "1");
  press(widget::btn_download);
  EXPECT_EQ(pane_text(), "");
  EXPECT_EQ(status_text(), "Downloading\u2026 |");

  ASSERT_TRUE(pump_until([&] { return job_finished(); })) << pane_text();
  const std::string selector = "137+bestaudio[acodec!=?opus][language=en]";
  EXPECT_EQ(fake->last_args(),
            (Lines{"--no-playlist", "-f", selector, "-o", desktop() + "/%(title)s.%(ext)s", ADDRESS}));
  EXPECT_EQ(pane_lines(), (Lines{"Downloading with format: " + selector,
                                 "[info] abc: Downloading 1 format(s)",
                                 "[download] Destination: somewhere", "", "[Exit code: 0]"}));
  EXPECT_EQ(status_text(), "Download complete \u2014 saved to: " + desktop());
  EXPECT_EQ(status_color(), COLOR_OK);
  // The list, its selection and the rows are the user's to keep.
  EXPECT_EQ(list_items(), (Lines{ROW_140, ROW_137, ROW_HLS}));
  EXPECT_EQ(selection(), Lines{"1"});
  EXPECT_EQ(rows(), rows_before);
}

// yt-dlp names files by title alone: a second format of a video finds the
// first one's file, says it "has already been downloaded", fetches nothing
// and ends with 0. That is no success of the user's request: the verdict
// says so, in the neutral colour, never the green "Download complete".
TEST_F(DownloadTest, AFileAlreadyThereEndsInTheNeutralColourSayingSo) {
  const std::string already = "[download] " + desktop() + "/abc.mp4 has already been downloaded";
  fake->set_output("[info] abc: Downloading 1 format(s): 137\n" + already +
                   "\n[download] 100% of  194.95KiB\n");
  select_row(1);
  ASSERT_TRUE(press_and_wait(widget::btn_download)) << pane_text();
  EXPECT_EQ(pane_lines(), (Lines{"Downloading with format: 137+bestaudio[acodec!=?opus]",
                                 "[info] abc: Downloading 1 format(s): 137", already,
                                 "[download] 100% of  194.95KiB", "", "[Exit code: 0]"}));
  EXPECT_EQ(status_text(),
            "Nothing downloaded \u2014 a file of the same name is already in: " + desktop());
  EXPECT_NE(status_text().find("already"), std::string::npos);
  EXPECT_EQ(status_color(), COLOR_INFO);

  // The next download that fetches is complete as ever.
  fake->set_output(DOWNLOAD_OUTPUT);
  ASSERT_TRUE(press_and_wait(widget::btn_download)) << pane_text();
  EXPECT_EQ(status_text(), "Download complete \u2014 saved to: " + desktop());
  EXPECT_EQ(status_color(), COLOR_OK);
}

TEST_F(DownloadTest, FailedDownloadEndsRed) {
  // The second argument is the exit code the fake ends with, which comes back in the pane's last
  // line.
  fake->set_output("ERROR: no space left\n", 1);
  // No row is selected in this test, so the selector falls back to "best".
  set_address(ADDRESS);
  ASSERT_TRUE(press_and_wait(widget::btn_download)) << pane_text();
  EXPECT_EQ(pane_lines(), (Lines{"Downloading with format: best", "ERROR: no space left", "",
                                 "[Exit code: 1]"}));
  EXPECT_EQ(status_text(), "Download failed \u2014 see output above.");
  EXPECT_EQ(status_color(), COLOR_ERROR);
}

// A list entry that is no row's display line, as when the list had to show
// a row in its safe form.
constexpr int SAFE_FORM_ENTRY = -1;

struct ChoiceCase {
  const char* name;
  // An empty optional leaves the list without a selection, while SAFE_FORM_ENTRY selects an entry
  // that the test adds itself.
  std::optional<int> selected;  // list index, SAFE_FORM_ENTRY, or none
  const char* mode;
  bool force_english;
  const char* save_to;
  const char* selector;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class DownloadChoiceTest : public DownloadTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DownloadChoiceTest, BuildsSelectorAndTemplateFromTheChoices) {
  const ChoiceCase& c = GetParam();
  if (c.selected == SAFE_FORM_ENTRY) {
    call({tk::Obj::text(widget::fmt_list), "insert", "end", "140 m4a   audio only |  ?"});
    select_row(3);
  } else if (c.selected) {
    select_row(*c.selected);
  }
  set_variable(tk_var::site_mode, c.mode);
  set_variable(tk_var::force_english, c.force_english ? "1" : "0");
  set_variable(tk_var::save_dir, c.save_to);
  const std::string folder = std::string(c.save_to) == "videos" ? videos() : desktop();
  const bool existed = std::filesystem::exists(folder);

  ASSERT_TRUE(press_and_wait(widget::btn_download)) << pane_text();
  EXPECT_EQ(fake->last_args(),
            (Lines{"--no-playlist", "-f", c.selector, "-o", folder + "/%(title)s.%(ext)s", ADDRESS}));
  EXPECT_EQ(pane_lines().front(), std::string("Downloading with format: ") + c.selector);
  EXPECT_EQ(status_text(), "Download complete \u2014 saved to: " + folder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  if (std::string(c.save_to) == "videos") {
    EXPECT_FALSE(existed) << "nothing made it before";
  }
}

// The "other" case keeps forced English on to show that it adds nothing there: row 2 gives just
// "hls-720".
INSTANTIATE_TEST_SUITE_P(
    Choices, DownloadChoiceTest,
    ::testing::Values(
        ChoiceCase{"NothingChosen", std::nullopt, "youtube", true, "desktop", "best"},
        ChoiceCase{"OtherSiteTakesTheBareId", 2, "other", true, "desktop", "hls-720"},
        ChoiceCase{"YoutubeWithoutForcedEnglish", 0, "youtube", false, "desktop",
                   "140+bestaudio[acodec!=?opus]"},
        ChoiceCase{"SavedToVideos", 1, "youtube", false, "videos",
                   "137+bestaudio[acodec!=?opus]"},
        ChoiceCase{"SafeFormEntryMatchesNoRow", SAFE_FORM_ENTRY, "youtube", true, "desktop",
                   "best"}),
    [](const auto& info) { return std::string(info.param.name); });

// Shell and Tcl syntax in the address and in the format ID is plain text:
// no shell runs it, no Tcl script is built from it.
TEST_F(DownloadTest, AddressAndSelectorReachTheToolByteForByte) {
  eval("proc ::pwned_probe args { set ::pwned_probe_ran 1 }");
  const std::string trap = home->path() + "/pwned";
  const std::string id = "$(touch${IFS}" + trap + "-id)[pwned_probe]{x}\\`touch${IFS}" + trap +
                         "-tick`";
  const std::string address = "https://example.com/a?b=$(touch${IFS}" + trap +
                              ")&c=[pwned_probe];{x}&d=`touch${IFS}" + trap + "-2`&e=$HOME\\";
  load_formats("Try \"" + address + "\" now", listing_of({id + " mp4 640x360 | 1MiB"}));
  ASSERT_EQ(rows().size(), 1u) << pane_text();
  ASSERT_EQ(rows()[0].first, id);
  fake->set_output(DOWNLOAD_OUTPUT);
  select_row(0);
  set_variable(tk_var::site_mode, "other");

  ASSERT_TRUE(press_and_wait(widget::btn_download)) << pane_text();
  EXPECT_EQ(fake->last_args(),
            (Lines{"--no-playlist", "-f", id, "-o", desktop() + "/%(title)s.%(ext)s", address}));
  EXPECT_EQ(pane_lines().front(), "Downloading with format: " + id);
  EXPECT_EQ(status_color(), COLOR_OK);
  for (const char* suffix : {"", "-2", "-id", "-tick"})
    EXPECT_FALSE(std::filesystem::exists(trap + suffix)) << trap + suffix;
  EXPECT_EQ(eval("info exists ::pwned_probe_ran"), "0");
}

TEST_F(DownloadTest, TextWithoutAddressWarnsAndChangesNothing) {
  select_row(1);
  // Taken after the row is selected, so that the comparison covers only what the press does.
  const WindowState before = state();
  // A fatal failure inside a helper only returns from that helper; the macro makes it end this
  // test as well.
  ASSERT_NO_FATAL_FAILURE(expect_invalid_url_warning(widget::btn_download));
  EXPECT_EQ(state(), before);
  EXPECT_EQ(selection(), Lines{"1"});
  EXPECT_FALSE(fake->last_args());
}

}  // namespace
}  // namespace brelquin
