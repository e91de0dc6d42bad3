// The real program started on a desktop whose root window carries work
// area properties that are short, of another type, empty or larger than
// the screen (any client may set them): it comes up and fits the screen.
// Each case runs on an X server of its own, 1024x600.
#include "process/child_env.h"
#include "process/child_process.h"
#include "support/run_program.h"
#include "window_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>

namespace brelquin {
namespace {

using tk::Obj;

struct RootProperties {
  const char* name;
  const char* workarea_format;  // xprop's -f format: 32c, 8s
  const char* workarea;
  const char* current_desktop;  // nothing set when empty
};

void PrintTo(const RootProperties& root, std::ostream* out) { *out << root.name; }

class HostileWorkAreaTest : public ScriptedTkTest,
                            public ::testing::WithParamInterface<RootProperties> {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1024, 600}; }

  void set_root_property(const char* name, const char* format, const char* value) {
    const ProgramResult set = run_program("xprop", {"-root", "-f", name, format, "-set", name, value});
    ASSERT_EQ(set.status, 0) << set.output;
  }

  // True once the program has ended (it is left to be reaped by wait()).
  static bool ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
  }

  static std::string rest_of_output(ChildProcess& program) {
    std::string output;
    std::array<char, 4096> buffer;
    while (const std::size_t count = program.read(buffer.data(), buffer.size()))
      output.append(buffer.data(), count);
    return output;
  }
};

TEST_P(HostileWorkAreaTest, TheProgramComesUpAndFitsTheScreen) {
  const RootProperties& root = GetParam();
  set_root_property("_NET_WORKAREA", root.workarea_format, root.workarea);
  if (*root.current_desktop) set_root_property("_NET_CURRENT_DESKTOP", "32c", root.current_desktop);

  TempDir dir;
  EnvMap env = clean_subprocess_env();
  env["HOME"] = dir.make_dir("home");
  const char* binary = std::getenv("BRELQUIN_BINARY");
  ASSERT_NE(binary, nullptr);
  ChildProcess program = ChildProcess::spawn(binary, {}, env);
  const std::string app = application_of_pid(program.pid(), std::chrono::seconds(30),
                                             [&] { return ended(program.pid()); });
  if (app.empty()) {
    const bool crashed = ended(program.pid());
    if (!crashed) ::kill(program.pid(), SIGKILL);
    FAIL() << (crashed ? "the program ended: " : "no answer: ") << rest_of_output(program);
  }
  const auto ask = [&](const char* script) {
    return std::stol(call({"send", Obj::text(app), script}));
  };
  // Up, mapped, and inside the screen with room for a title bar. It may
  // answer before its window shows.
  EXPECT_TRUE(pump_until([&] { return ask("winfo ismapped .") == 1; }));
  EXPECT_LE(ask("winfo height ."), 600 - 40);
  EXPECT_LE(ask("winfo width ."), 1024);
  ::kill(program.pid(), SIGTERM);
  program.wait();
}

INSTANTIATE_TEST_SUITE_P(
    RootWindows, HostileWorkAreaTest,
    ::testing::Values(
        // One work area for all desktops, the third desktop current.
        RootProperties{"OneAreaForThreeDesktops", "32c", "0, 0, 1024, 560", "2"},
        RootProperties{"DesktopNumberAllOnes", "32c", "0, 0, 1024, 560", "4294967295"},
        RootProperties{"LargerThanTheScreen", "32c", "0, 0, 100000, 100000", ""},
        RootProperties{"ThreeValues", "32c", "0, 0, 1024", ""},
        RootProperties{"ZeroHeight", "32c", "0, 0, 1024, 0", ""},
        RootProperties{"AText", "8s", "0, 0, 1024, 560", ""}),
    [](const ::testing::TestParamInfo<RootProperties>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace brelquin
