// The real program: started with command-line arguments it must ignore and
// with various HOMEs, found on the display through Tk's send, checked, and
// closed like a window.
#include "support/background_program.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "window_fixture.h"
#include "x_window_props.h"

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;

// The real program, with command-line arguments it must ignore.
std::vector<std::string> program_command() {
  const char* binary = std::getenv("BRELQUIN_BINARY");
  if (!binary) throw std::runtime_error("BRELQUIN_BINARY is not set");
  return {binary, "--help", "-x", "foo", "-display", "nowhere:9"};
}

std::string password_database_home() {
  const passwd* entry = ::getpwuid(::getuid());
  if (!entry || !entry->pw_dir) throw std::runtime_error("no passwd entry");
  std::string home = entry->pw_dir;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

// Whether this process may make folder `path` with its missing parents:
// the nearest folder above it that exists must be writable.
bool can_make_folder(const std::filesystem::path& path) {
  std::filesystem::path above = path.parent_path();
  while (!std::filesystem::exists(above)) above = above.parent_path();
  return ::access(above.c_str(), W_OK) == 0;
}

enum class Home { temporary, empty, unset };

struct ExecutableCase {
  const char* name;
  Home home;
};

// Test names and messages show the case by its name.
void PrintTo(const ExecutableCase& c, std::ostream* out) { *out << c.name; }

class ExecutableTest : public ScriptedTkTest, public ::testing::WithParamInterface<ExecutableCase> {
 protected:
  std::string send(const std::string& name, const char* script) const {
    return call({"send", Obj::text(name), script});
  }
};

TEST_P(ExecutableTest, StartsShowsItsFooterAndClosesCleanly) {
  TempDir dir;
  std::optional<std::string> home;
  std::string desktop;
  switch (GetParam().home) {
    case Home::temporary:
      home = dir.make_dir("home");
      desktop = *home + "/Desktop";
      break;
    case Home::empty:
      home = "";
      desktop = "/Desktop";
      break;
    case Home::unset:
      desktop = password_database_home() + "/Desktop";
      break;
  }
  // Outside the temporary folder the program may make a folder: take it
  // away again if it was not there before.
  const bool desktop_existed = std::filesystem::exists(desktop);
  // An empty HOME puts the folder at /Desktop, which only root may make; a
  // user without a home of their own (nobody's is /nonexistent) cannot make
  // it either.
  const bool can_create = desktop_existed || can_make_folder(desktop);
  struct RemoveIfNew {
    const std::string& path;
    bool existed;
    ~RemoveIfNew() {
      std::error_code ignored;
      if (!existed) std::filesystem::remove(path, ignored);
    }
  } cleanup{desktop, desktop_existed};

  const std::string log = dir.file("program.log");
  BackgroundProgram program(program_command(), home, log);
  const std::string name = application_of_pid(program.pid());
  ASSERT_FALSE(name.empty()) << read_file(log);
  ASSERT_TRUE(pump_until([&] { return send(name, "winfo ismapped .") == "1"; }, 30s));

  // "tovaskel" alone on a display; other Tk programs of the tests running
  // at the same time may make it "tovaskel #N".
  EXPECT_EQ(x_property(send(name, "winfo id ."), "WM_CLASS"),
            "WM_CLASS(STRING) = \"" + name + "\", \"Tovaskel\"\n");
  const std::string footer = send(name, ".footer.footer_lbl cget -text");
  EXPECT_TRUE(footer.starts_with("Using binary: ")) << footer;
  EXPECT_TRUE(footer.ends_with("\nSaving downloads to: " + desktop)) << footer;
  // Elsewhere it starts all the same, without the folder.
  EXPECT_EQ(std::filesystem::is_directory(desktop), can_create);

  call({"send", "-async", Obj::text(name), "destroy ."});
  std::optional<int> status;
  EXPECT_TRUE(pump_until([&] { return (status = program.poll_exit()).has_value(); }, 10s));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(log), "");
}

INSTANTIATE_TEST_SUITE_P(Homes, ExecutableTest,
                         ::testing::Values(ExecutableCase{"TemporaryHome", Home::temporary},
                                           ExecutableCase{"EmptyHome", Home::empty},
                                           ExecutableCase{"UnsetHomeUsesPasswd", Home::unset}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl+Q, pressed on the focused window, ends the program as the window
// manager's close does: exit status 0, nothing on its output. On a display
// of the test's own, where no other test takes the keyboard focus away.
class KeyToCloseTest : public ScriptedTkTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }
};

TEST_F(KeyToCloseTest, CtrlQClosesTheWindow) {
  TempDir dir;
  const std::string log = dir.file("program.log");
  BackgroundProgram program(program_command(), dir.make_dir("home"), log);
  const std::string name = application_of_pid(program.pid());
  ASSERT_FALSE(name.empty()) << read_file(log);
  ASSERT_TRUE(pump_until(
      [&] { return call({"send", Obj::text(name), "winfo ismapped ."}) == "1"; }, 30s));
  const std::string frame = call({"send", Obj::text(name), "wm frame ."});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"windowfocus", "--sync", frame},
        std::vector<std::string>{"key", "--clearmodifiers", "ctrl+q"}}) {
    const ProgramResult result = run_program("xdotool", args);
    ASSERT_EQ(result.status, 0) << result.output;
  }
  std::optional<int> status;
  EXPECT_TRUE(pump_until([&] { return (status = program.poll_exit()).has_value(); }, 10s));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(log), "");
}

}  // namespace
}  // namespace brelquin
