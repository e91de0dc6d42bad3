// The footer (yt-dlp path and target folder, made on the way) and Reset.
#include "window_fixture.h"

#include <chrono>
#include <filesystem>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;

// Builds the exact two-line footer text, so the tests compare the whole label and a stray or
// missing line fails too.
std::string footer_for(const AppConstants& constants, const std::string& folder) {
  return "Using binary: " + constants.YT_DLP + "\nSaving downloads to: " + folder;
}

// The tests here use the window and its home folder without making them, so both must stand ready
// from the fixture.
class FooterTest : public WindowTest {
 protected:
  // Invoking the radio button sets its variable and runs its command, as a click does. A failed
  // lookup ends only this helper, not the calling test.
  void choose(const char* save_to) {
    const std::string radio = find_widget("Radiobutton", "-value", save_to);
    ASSERT_FALSE(radio.empty()) << save_to;
    call({Obj::text(radio), "invoke"});
  }
};

TEST_F(FooterTest, NamesTheToolAndTheChosenFolderAndMakesIt) {
  const std::string home_path = home->path();
  struct Step {
    const char* choice;
    std::string folder;
  };
  // The null choice checks the folder in force at start, before any button is touched. Desktop
  // exists by the third step, so there the footer text is what proves the switch back.
  const Step steps[] = {{nullptr, home_path + "/Desktop"},
                        {"videos", home_path + "/Videos"},
                        {"desktop", home_path + "/Desktop"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.folder);
    if (step.choice) choose(step.choice);
    EXPECT_EQ(footer_text(), footer_for(WindowTestAccess::constants(*window), step.folder));
    EXPECT_TRUE(std::filesystem::is_directory(step.folder));
  }
}

TEST_F(FooterTest, ResetEmptiesTheWindowButKeepsTheChoices) {
  const Obj entry = Obj::text(widget::url_entry);
  tk.call({entry, "insert", "0", "https://example.invalid/watch?v=1"});
  OutputBatch batch;
  batch.add_pane_line("[info] Available formats");
  batch.add_row("18", "18  mp4 640x360");
  batch.add_row("22", "22  mp4 1280x720");
  // One batch fills both the list box and the window's own rows; both are counted before Reset, so
  // that finding them empty afterwards means something.
  window->_apply_batch(PreparedBatch(std::move(batch)));
  window->_log_append_line("more output");
  // Videos differs from the folder chosen at start, so a Reset that fell back to the default would
  // show.
  choose("videos");
  call({Obj::text(find_widget("Radiobutton", "-value", "other")), "invoke"});
  call({Obj::text(find_widget("Checkbutton", "-variable", tk_var::force_english)), "invoke"});
  window->_start_spinner("Updating yt-dlp\u2026");
  pump_for(300ms);
  ASSERT_EQ(list_items().size(), 2u);
  ASSERT_EQ(WindowTestAccess::format_rows(*window).size(), 2u);
  ASSERT_NE(pane_text(), "");

  press(widget::btn_reset);
  // Read before any further events are served, as the reference for the check after the pause.
  const std::string last_status = status_text();

  EXPECT_EQ(call({entry, "get"}), "");
  EXPECT_TRUE(list_items().empty());
  EXPECT_TRUE(WindowTestAccess::format_rows(*window).empty());
  EXPECT_EQ(pane_text(), "");
  EXPECT_FALSE(WindowTestAccess::spinner(*window).running);
  EXPECT_TRUE(last_status.starts_with("Updating yt-dlp\u2026 ")) << last_status;
  // A spinner timer still pending would change the status text within this time; the text must
  // stand as Reset left it.
  pump_for(500ms);
  EXPECT_EQ(status_text(), last_status);
  EXPECT_EQ(variable(tk_var::save_dir), "videos");
  EXPECT_EQ(variable(tk_var::site_mode), "other");
  EXPECT_EQ(variable(tk_var::force_english), "1");
  EXPECT_EQ(footer_text(),
            footer_for(WindowTestAccess::constants(*window), home->path() + "/Videos"));
}

// Homes where the folders cannot be made. Tests run as root, which ignores
// permissions, so files stand in the way instead.
struct UnusableHome {
  // Becomes part of the test's name, so only letters and digits fit.
  const char* name;
  const char* home;                // inside the temporary folder
  std::vector<const char*> files;  // made first, inside the temporary folder
};

// Test names and messages show the case by its name.
void PrintTo(const UnusableHome& c, std::ostream* out) { *out << c.name; }

class UnusableHomeTest : public ScriptedTkTest,
                         public ::testing::WithParamInterface<UnusableHome> {};

TEST_P(UnusableHomeTest, StartsAndRefreshesSilently) {
  home = std::make_unique<TempDir>();
  // The files must lie in place before the window is made, because the target folder is already
  // made at start.
  for (const char* file : GetParam().files) home->write_file(file, "in the way\n");
  const AppConstants constants = constants_for(home->file(GetParam().home), "/opt/none/yt-dlp");

  // Capturing starts before the window does, so that a complaint during start counts too.
  testing::internal::CaptureStderr();
  make_window(constants);
  eval("update");
  // The footer names the chosen folder even though it could not be made.
  EXPECT_EQ(footer_text(), footer_for(constants, constants.DESKTOP_DIR));
  call({Obj::text(find_widget("Radiobutton", "-value", "videos")), "invoke"});
  EXPECT_EQ(footer_text(), footer_for(constants, constants.VIDEOS_DIR));
  call({Obj::text(find_widget("Radiobutton", "-value", "desktop")), "invoke"});
  EXPECT_EQ(footer_text(), footer_for(constants, constants.DESKTOP_DIR));
  // Serves what is still pending, so that a late message falls inside the capture.
  eval("update");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::is_directory(constants.DESKTOP_DIR));
}

INSTANTIATE_TEST_SUITE_P(
    Homes, UnusableHomeTest,
    ::testing::Values(
        UnusableHome{"FilesNamedLikeTheFolders", "home", {"home/Desktop", "home/Videos"}},
        UnusableHome{"ParentIsAFile", "plain_file/home", {"plain_file"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelquin
