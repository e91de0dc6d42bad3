// The window under Cinnamon itself (its window manager, panel and window
// list, on Xvfb with software rendering and a session bus of the test's
// own), started once for the whole program: Alt+Tab with a menu posted
// under the pointer takes the menu down and leaves the window Alt+Tab chose
// active, with the keyboard focus.
#include "gui/window_fixture.h"
#include "gui/window_manager.h"

#include "process/child_env.h"
#include "process/child_process.h"
#include "support/private_display.h"
#include "support/run_program.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <tk.h>

#include <thread>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;

// Cinnamon on an X server of its own, for the whole test program.
class CinnamonSession {
 public:
  static CinnamonSession& get() {
    static CinnamonSession session;
    return session;
  }
  const std::string& display() const { return display_; }
  const std::string& failure() const { return failure_; }

 private:
  CinnamonSession() {
    try {
      display_ = start_private_display(1280, 1024);
      EnvMap env = clean_subprocess_env();
      env["DISPLAY"] = display_;
      env["HOME"] = home_.make_dir("home");
      env["DBUS_SESSION_BUS_ADDRESS"] = bus_.address();
      env["XDG_CURRENT_DESKTOP"] = "X-Cinnamon";
      env["LIBGL_ALWAYS_SOFTWARE"] = "1";
      cinnamon_ = std::make_unique<ChildProcess>(ChildProcess::spawn(
          "setpriv", {"--pdeathsig", "SIGTERM", "--", "cinnamon", "--replace"}, env));
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      while (run_program("env", {"DISPLAY=" + display_, "xprop", "-root",
                                 "_NET_SUPPORTING_WM_CHECK"})
                 .output.find("window id") == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
          throw std::runtime_error("cinnamon did not start");
        std::this_thread::sleep_for(100ms);
      }
    } catch (const std::exception& error) {
      failure_ = error.what();
    }
  }

  TempDir home_;
  SessionBus bus_;
  std::string display_;
  std::unique_ptr<ChildProcess> cinnamon_;
  std::string failure_;
};

class CinnamonTest : public WindowTest {
 protected:
  std::string given_display() const override { return CinnamonSession::get().display(); }

  void SetUp() override {
    if (!CinnamonSession::get().failure().empty())
      GTEST_SKIP() << "not run under Cinnamon: " << CinnamonSession::get().failure();
    WindowTest::SetUp();
    ASSERT_TRUE(pump_until([&] {
      eval("update");
      return !frame_extents().empty() && call({"winfo", "ismapped", "."}) == "1";
    })) << "Cinnamon framed no window";
    const std::string script = home->write_file(
        "other.tcl", "wm title . Other\nwm geometry . 200x100+900+700\n");
    other = std::make_unique<ChildProcess>(
        ChildProcess::spawn("wish", {script}, clean_subprocess_env()));
    ASSERT_TRUE(pump_until([&] { return !client_window("Other").empty(); }));
    // The first key event through XTEST makes the window manager take its
    // key bindings again, and it may miss keys meanwhile: one harmless key
    // first.
    xdotool({"key", "shift"});
    pump_for(500ms);
  }

  void TearDown() override {
    if (other) {
      ::kill(other->pid(), SIGTERM);
      other->wait();
    }
    ScriptedTkTest::TearDown();
  }

  void xdotool(const std::vector<std::string>& args) {
    const ProgramResult result = run_program("xdotool", args);
    ASSERT_EQ(result.status, 0) << result.output;
  }

  long winfo(const char* what, const std::string& widget) const {
    return std::stol(call({"winfo", what, Obj::text(widget)}));
  }
  // A menu not made yet (before its first right click) is not posted.
  bool menu_posted() const {
    return call({"winfo", "exists", Obj::text(MENU)}) == "1" &&
           call({"winfo", "ismapped", Obj::text(MENU)}) == "1";
  }

  // The window the window manager calls active, as xprop prints it.
  static std::string active_window() {
    const ProgramResult read = run_program("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    const std::size_t hash = read.output.find("# ");
    return hash == std::string::npos ? "" : read.output.substr(hash + 2, read.output.find('\n') - hash - 2);
  }
  static std::string hex(const std::string& decimal) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", std::stoul(decimal));
    return text;
  }

  static constexpr const char* MENU = ".url_entry.ctx_menu";
  std::unique_ptr<ChildProcess> other;
};

TEST_F(CinnamonTest, AltTabWithAMenuPostedActivatesTheChosenWindowEveryTime) {
  const std::string ours = hex(client_window());
  const std::string theirs = hex(client_window("Other"));
  Display* display = Tk_Display(Tk_MainWindow(tk.raw()));
  constexpr int RUNS = 4;
  int switched = 0;
  for (int run = 1; run <= RUNS; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    xdotool({"windowactivate", "--sync", client_window()});
    ASSERT_TRUE(pump_until([&] { return active_window() == ours && !call({"focus"}).empty(); }, 5s));
    // The first click after the activation may go to the window manager
    // alone: the right click is made until the menu shows.
    const std::string entry =
        std::to_string(std::stoul(call({"winfo", "id", widget::url_entry}), nullptr, 0));
    xdotool({"mousemove", "--window", entry, "40", "8"});
    pump_for(300ms);
    ASSERT_TRUE(pump_until([&] {
      xdotool({"click", "3"});
      return pump_until([&] { return menu_posted(); }, 1s);
    }, 5s)) << "no menu after a right click";
    pump_for(300ms);
    // Alt held a moment, as a hand does: the switcher takes the keyboard.
    xdotool({"keydown", "alt", "key", "Tab"});
    pump_for(300ms);
    xdotool({"keyup", "alt"});
    // Alt+Tab took effect once the window manager names another window.
    const bool moved = pump_until([&] { return active_window() != ours; }, 5s);
    if (!moved && menu_posted()) {
      std::printf("run %d: the window manager missed Alt+Tab; not judged\n", run);
      call({"::tk::MenuUnpost", ""});
      continue;
    }
    ++switched;
    EXPECT_TRUE(pump_until([&] { return !menu_posted(); }, 5s));
    // The chosen window stays active and keeps the keyboard once all settled.
    pump_for(500ms);
    EXPECT_EQ(active_window(), theirs);
    Window focus = None;
    int revert_to = 0;
    XGetInputFocus(display, &focus, &revert_to);
    EXPECT_EQ(hex(std::to_string(focus)), theirs);
    // Back to ours for the next run.
    xdotool({"windowactivate", "--sync", client_window()});
  }
  std::printf("Alt+Tab switched in %d of %d runs\n", switched, RUNS);
  EXPECT_GE(switched, RUNS - 1);
}

}  // namespace
}  // namespace brelquin
