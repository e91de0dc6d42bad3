// Start-up: the window's class and application name, and the icon taken
// from the first candidate file that loads.
#include "app/icon_sizes.h"
#include "app/startup.h"
#include "tk/tk_app.h"
#include "window_fixture.h"
#include "x_window_props.h"

#include <filesystem>
#include <regex>

namespace brelquin {
namespace {

using tk::Obj;

class StartupTest : public WindowTest {};

// The X class hint is ("tovaskel", "Tovaskel"). A copy that finds
// "tovaskel" taken on the display (as a second copy of the program does) is
// registered by Tk as "tovaskel #2" or so, and its instance name follows.
// Which of the two gets the plain name depends on the other Tk programs on
// the display (tests running at the same time), but two distinct names of
// that form mean at least one carries the number.
TEST_F(StartupTest, ClassHintFollowsTheRegisteredApplicationName) {
  Tcl_Interp* const second = tk::create_tk_interp(APP_WMCLASS);
  struct DeleteInterp {
    Tcl_Interp* interp;
    ~DeleteInterp() { Tcl_DeleteInterp(interp); }
  } cleanup{second};
  std::vector<std::string> names;
  for (Tcl_Interp* const raw : {tk.raw(), second}) {
    const tk::Interp app(raw);
    app.call({"update"});
    const std::string name = app.call({"tk", "appname"}).str();
    names.push_back(name);
    EXPECT_TRUE(std::regex_match(name, std::regex("tovaskel( #[0-9]+)?"))) << name;
    EXPECT_EQ(app.call({"winfo", "class", "."}).str(), "Tovaskel");
    EXPECT_EQ(x_property(app.call({"winfo", "id", "."}).str(), "WM_CLASS"),
              "WM_CLASS(STRING) = \"" + name + "\", \"Tovaskel\"\n");
  }
  EXPECT_NE(names[0], names[1]);
}

TEST(IconCandidates, TheLastOneSitsBesideTheProgram) {
  const std::vector<std::string> candidates = icon_candidates();
  ASSERT_FALSE(candidates.empty());
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(candidates.back(), (self.parent_path() / "ytdlp.png").string());
}

enum class IconFile { missing, broken, valid };

struct IconCase {
  const char* name;
  std::vector<IconFile> files;
  int used;  // index of the file that becomes the icon, or -1
};

// Test names and messages show the case by its name.
void PrintTo(const IconCase& c, std::ostream* out) { *out << c.name; }

class IconTest : public ScriptedTkTest, public ::testing::WithParamInterface<IconCase> {
 protected:
  // A 4x4 PNG written by Tk itself.
  void write_png(const std::string& path) const {
    const Obj image = tk.call({"image", "create", "photo", "-width", "4", "-height", "4"});
    tk.call({image, "put", "#ff0000", "-to", "0", "0", "4", "4"});
    tk.call({image, "write", Obj::text(path), "-format", "png"});
    tk.call({"image", "delete", image});
  }

  std::string icon_of(const std::string& toplevel) const {
    eval("update");
    return x_property(call({"winfo", "id", Obj::text(toplevel)}), "_NET_WM_ICON");
  }
};

TEST_P(IconTest, FirstLoadableCandidateBecomesTheIcon) {
  TempDir dir;
  std::vector<std::string> candidates;
  for (const IconFile file : GetParam().files) {
    const std::string name = "icon" + std::to_string(candidates.size()) + ".png";
    const std::string path = dir.file(name);
    if (file == IconFile::broken) dir.write_file(name, "not an image\n");
    if (file == IconFile::valid) write_png(path);
    candidates.push_back(path);
  }

  testing::internal::CaptureStderr();
  const std::string used = set_first_icon(tk.raw(), candidates);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  const int expected = GetParam().used;
  EXPECT_EQ(used, expected < 0 ? "" : candidates[expected]);
  eval("toplevel .later");
  for (const char* toplevel : {".", ".later"}) {
    SCOPED_TRACE(toplevel);
    const std::string icon = icon_of(toplevel);
    EXPECT_EQ(icon.find("Icon (4 x 4)") != std::string::npos, expected >= 0) << icon;
  }
}

// A large icon reaches the window manager as 128, 64 and 32 px copies, each
// pixel the average of those it covers; see-through pixels lend no colour.
TEST_F(IconTest, ALargeIconIsGivenAsSmallerCopies) {
  TempDir dir;
  const std::string path = dir.file("large.png");
  const Obj large = tk.call({"image", "create", "photo", "-width", "256", "-height", "256"});
  // Red; on the right half every other column a see-through blue.
  tk.call({large, "put", "#ff0000", "-to", "0", "0", "256", "256"});
  for (int x = 128; x < 256; x += 2) {
    tk.call({large, "put", "#0000ff", "-to", Obj::number(x), "0", Obj::number(x + 1), "256"});
    for (int y = 0; y < 256; ++y)
      tk.call({large, "transparency", "set", Obj::number(x), Obj::number(y), "1"});
  }
  tk.call({large, "write", Obj::text(path), "-format", "png"});

  const std::vector<Obj> copies = icon_images(tk, large);
  ASSERT_EQ(copies.size(), 3u);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const Obj size = Obj::number(ICON_SIZES[i]);
    EXPECT_EQ(call({"image", "width", copies[i]}), size.str());
    EXPECT_EQ(call({"image", "height", copies[i]}), size.str());
  }
  // The 32 px copy: red on the left, and red (half covering) on the right.
  EXPECT_EQ(call({copies[2], "get", "0", "0"}), "255 0 0");
  EXPECT_EQ(call({copies[2], "transparency", "get", "0", "0"}), "0");
  EXPECT_EQ(call({copies[2], "get", "20", "0"}), "255 0 0");
  for (const Obj& copy : copies) tk.call({"image", "delete", copy});

  EXPECT_EQ(set_first_icon(tk.raw(), {path}), path);
  const std::string icon = icon_of(".");
  for (const char* size : {"Icon (128 x 128)", "Icon (64 x 64)", "Icon (32 x 32)"})
    EXPECT_NE(icon.find(size), std::string::npos) << size << " in " << icon;
  EXPECT_EQ(icon.find("256"), std::string::npos) << icon;
}

// An icon file with its smaller drawings beside it ("name-128.png", or the
// theme's 128x128 folder for 256x256) is given as those drawings: the large
// one is not read, nor are copies made of it. One missing, and the copies
// are made as before.
TEST_F(IconTest, TheSmallerDrawingsBesideAnIconAreGivenAsTheyAre) {
  TempDir dir;
  const auto write_icon = [&](const std::string& path, int size) {
    const Obj image = tk.call({"image", "create", "photo", "-width", Obj::number(size), "-height",
                               Obj::number(size)});
    tk.call({image, "put", "#00ff00", "-to", "0", "0", Obj::number(size), Obj::number(size)});
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    tk.call({image, "write", Obj::text(path), "-format", "png"});
    tk.call({"image", "delete", image});
  };
  const std::string large = dir.file("large.png");
  write_icon(large, 256);
  // Drawn smaller than their names say, so that the property shows they
  // were read and not made from the large one.
  write_icon(dir.file("large-128.png"), 12);
  write_icon(dir.file("large-64.png"), 6);
  EXPECT_TRUE(icon_size_files(large).empty());
  EXPECT_EQ(set_first_icon(tk.raw(), {large}), large);
  EXPECT_NE(icon_of(".").find("Icon (128 x 128)"), std::string::npos) << icon_of(".");

  write_icon(dir.file("large-32.png"), 3);
  EXPECT_EQ(icon_size_files(large),
            (std::vector<std::string>{dir.file("large-128.png"), dir.file("large-64.png"),
                                      dir.file("large-32.png")}));
  EXPECT_EQ(set_first_icon(tk.raw(), {large}), large);
  std::string icon = icon_of(".");
  for (const char* size : {"Icon (12 x 12)", "Icon (6 x 6)", "Icon (3 x 3)"})
    EXPECT_NE(icon.find(size), std::string::npos) << size << " in " << icon;
  EXPECT_EQ(icon.find("128 x 128"), std::string::npos) << icon;

  const std::string themed = dir.file("hicolor/256x256/apps/ytdlp.png");
  write_icon(themed, 256);
  for (const int size : ICON_SIZES) {
    const std::string n = std::to_string(size);
    write_icon(dir.file("hicolor/" + n + "x" + n + "/apps/ytdlp.png"), size / 16);
  }
  EXPECT_EQ(set_first_icon(tk.raw(), {themed}), themed);
  icon = icon_of(".");
  for (const char* size : {"Icon (8 x 8)", "Icon (4 x 4)", "Icon (2 x 2)"})
    EXPECT_NE(icon.find(size), std::string::npos) << size << " in " << icon;
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, IconTest,
    ::testing::Values(
        IconCase{"NoneThere", {IconFile::missing, IconFile::missing, IconFile::missing}, -1},
        IconCase{"OnlyBroken", {IconFile::broken}, -1},
        IconCase{"BrokenThenValid", {IconFile::broken, IconFile::valid}, 1},
        IconCase{"MissingThenValid", {IconFile::missing, IconFile::valid}, 1},
        IconCase{"FirstValidWins", {IconFile::valid, IconFile::valid}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelquin
