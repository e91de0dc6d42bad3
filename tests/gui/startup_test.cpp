// Start-up: the window's class and application name, and the icon taken
// from the first candidate file that loads.
#include "app/startup.h"
#include "window_fixture.h"

#include <cstdio>
#include <filesystem>
#include <regex>

namespace brelquin {
namespace {

using tk::Obj;

// Standard output of a shell command the test wrote itself.
std::string command_output(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "re");
  if (!pipe) throw std::runtime_error("popen failed: " + command);
  std::string output;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

// The X window that carries a top-level's properties: Tk's wrapper, the
// parent of the window `winfo id` names.
std::string wrapper_of(const std::string& window_id) {
  const std::string tree = command_output("xwininfo -tree -id " + window_id);
  std::smatch match;
  if (!std::regex_search(tree, match, std::regex("Parent window id: (0x[0-9a-f]+)")))
    throw std::runtime_error("no parent in: " + tree);
  return match[1];
}

class StartupTest : public WindowTest {};

TEST_F(StartupTest, WindowClassAndApplicationName) {
  EXPECT_EQ(eval("winfo class ."), "Tovaskel");
  // Another program on the display may hold "tovaskel" already.
  const std::string name = eval("tk appname");
  EXPECT_TRUE(std::regex_match(name, std::regex("tovaskel( #[0-9]+)?"))) << name;
  EXPECT_EQ(command_output("xprop -id " + wrapper_of(eval("winfo id .")) + " WM_CLASS"),
            "WM_CLASS(STRING) = \"tovaskel\", \"Tovaskel\"\n");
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
    const std::string id = call({"winfo", "id", Obj::text(toplevel)});
    return command_output("xprop -id " + wrapper_of(id) + " _NET_WM_ICON");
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
