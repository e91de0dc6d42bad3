// A posted pop-up menu under real window managers (metacity, openbox),
// with real pointer and key events: it goes away on Alt+Tab to another
// program, on a click on the desktop, on a click on the window's own title
// bar, when the window is dragged by it, and when the window is moved.
// Each window manager runs on an X server of its own.
#include "window_fixture.h"
#include "window_manager.h"

#include <tk.h>

#include <functional>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;

struct ManagerCase {
  const char* name;
  const char* program;
};

void PrintTo(const ManagerCase& manager, std::ostream* out) { *out << manager.name; }

class MenuUnderWindowManagerTest : public ScriptedTkTest,
                                   public ::testing::WithParamInterface<ManagerCase> {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }

  void SetUp() override {
    // The window manager runs before the window is made, as on a desktop.
    ScriptedTkTest::SetUp();
    manager = std::make_unique<WindowManager>(GetParam().program);
    home = std::make_unique<TempDir>();
    const std::string fake = home->write_script("bin/yt-dlp", "exit 0\n");
    make_window(constants_for(home->path(), fake));
    ASSERT_TRUE(pump_until([&] {
      eval("update");
      return !frame_extents().empty() && call({"winfo", "ismapped", "."}) == "1";
    })) << "the window manager framed no window";
    // Another program's window, away from ours, to Alt+Tab to (wish names
    // its class after the script: "Other").
    const std::string script = home->write_file(
        "other.tcl", "wm title . Other\nwm geometry . 200x100+900+700\n");
    other = std::make_unique<ChildProcess>(
        ChildProcess::spawn("wish", {script}, clean_subprocess_env()));
    ASSERT_TRUE(pump_until([&] { return !client_window("Other").empty(); }));
    ASSERT_TRUE(settle_window_manager_keys()) << "the window manager answered no round trip";
  }

  void TearDown() override {
    if (other) {
      ::kill(other->pid(), SIGTERM);
      other->wait();
    }
    window.reset();
    manager.reset();
    ScriptedTkTest::TearDown();
  }

  void xdotool(const std::vector<std::string>& args) {
    const ProgramResult result = run_program("xdotool", args);
    ASSERT_EQ(result.status, 0) << result.output;
  }

  long winfo(const char* what, const std::string& widget) const {
    return std::stol(call({"winfo", what, Obj::text(widget)}));
  }

  // The menu is made at the first right click: until then it is not posted.
  bool menu_posted() const {
    return call({"winfo", "exists", Obj::text(MENU)}) == "1" &&
           call({"winfo", "ismapped", Obj::text(MENU)}) == "1";
  }

  // Our window active, then a right click on the address posts its menu.
  void post_menu() {
    xdotool({"windowactivate", "--sync", client_window()});
    ASSERT_TRUE(pump_until([&] { return !call({"focus"}).empty(); }, 5s));
    const long x = winfo("rootx", widget::url_entry) + 40;
    const long y = winfo("rooty", widget::url_entry) + winfo("height", widget::url_entry) / 2;
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "3"});
    ASSERT_TRUE(pump_until([&] { return menu_posted(); }, 5s));
    // Posted, it stays while nothing happens.
    pump_for(300ms);
    ASSERT_TRUE(menu_posted());
  }

  // Where the window stands on the screen, as Tk last heard.
  std::pair<long, long> place() const { return {winfo("rootx", "."), winfo("rooty", ".")}; }

  // A point on the title bar the window manager drew over the window.
  std::pair<std::string, std::string> title_bar() const {
    const long top = frame_extents().at(2);
    return {std::to_string(winfo("rootx", ".") + winfo("width", ".") / 2),
            std::to_string(winfo("rooty", ".") - top / 2)};
  }

  static constexpr const char* MENU = ".url_entry.ctx_menu";
  std::unique_ptr<WindowManager> manager;
  std::unique_ptr<ChildProcess> other;
};

TEST_P(MenuUnderWindowManagerTest, TheMenuGoesAwayWhenTheUserTurnsElsewhere) {
  struct Case {
    const char* name;
    std::function<void()> turn_away;
  };
  const Case cases[] = {
      {"Alt+Tab to another program",
       [&] {
         const int tries = alt_tab_to(
             client_window("Other"),
             [&](const std::function<bool()>& done, std::chrono::milliseconds limit) {
               return pump_until(done, limit);
             });
         ASSERT_NE(tries, 0) << "Alt+Tab switched nothing";
         std::printf("Alt+Tab switched at try %d\n", tries);
       }},
      {"a click on the desktop", [&] { xdotool({"mousemove", "1270", "1014", "click", "1"}); }},
      {"a click on the window's title bar",
       [&] {
         const auto [x, y] = title_bar();
         xdotool({"mousemove", x, y, "click", "1"});
       }},
      {"the window dragged by its title bar",
       [&] {
         const auto [x, y] = title_bar();
         const auto before = place();
         ASSERT_TRUE(drag_pointer(std::stol(x), std::stol(y), 60, 40));
         ASSERT_TRUE(pump_until([&] { return place() != before; }, 5s)) << "the drag moved nothing";
       }},
      {"the window moved", [&] {
         const auto before = place();
         xdotool({"windowmove", client_window(), std::to_string(before.first + 40),
                  std::to_string(before.second + 30)});
         ASSERT_TRUE(pump_until([&] { return place() != before; }, 5s))
             << "the window did not move";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    post_menu();
    const auto started = std::chrono::steady_clock::now();
    c.turn_away();
    // A step that did nothing has failed as such; the menu tells nothing.
    if (HasFatalFailure()) return;
    EXPECT_TRUE(pump_until([&] { return !menu_posted(); }, 5s));
    std::printf("%-40s menu gone after %lld ms\n", c.name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - started)
                                           .count()));
    call({"::tk::MenuUnpost", ""});
  }
}

INSTANTIATE_TEST_SUITE_P(Managers, MenuUnderWindowManagerTest,
                         ::testing::Values(ManagerCase{"Metacity", "metacity"},
                                           ManagerCase{"Openbox", "openbox"}),
                         [](const ::testing::TestParamInfo<ManagerCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brelquin
