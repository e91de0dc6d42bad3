// The window refitted while it is open, as at start: when the screen
// shrinks (a laptop leaving its dock), when the work area shrinks (a panel
// added), when the window moves to a smaller monitor, and when a window
// manager places it on another monitor than the pointer's. And on a
// 640x480 screen under real window managers, where the title block gives
// way so that the status line and the footer stay whole. Each case runs on
// an X server of its own.
#include "fit_checks.h"
#include "window_manager.h"

#include <cstdio>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;

class DesktopChangeTest : public FitTest {
 protected:
  // The window on screen, framed by the window manager if one runs.
  void open_window() {
    make_window_with_fake("exit 0\n");
    ASSERT_TRUE(pump_until([&] {
      eval("update");
      return call({"winfo", "ismapped", "."}) == "1" && (!manager || !frame_extents().empty());
    }));
  }

  // Waits until the window has settled: mapped, and given the size it asks
  // for or one its minimum size allows.
  bool settled(const std::function<bool()>& condition) {
    return pump_until([&] {
      eval("update idletasks");
      return condition();
    }, 10s);
  }

  void print_window() const {
    std::printf("window %ldx%ld+%ld+%ld, minimum %ldx%ld, pane %s, list %s lines%s%s\n",
                winfo("width", "."), winfo("height", "."), winfo("rootx", "."),
                winfo("rooty", "."), min_size()[0], min_size()[1],
                call({widget::log_box, "cget", "-height"}).c_str(),
                call({widget::fmt_list, "cget", "-height"}).c_str(),
                options_on_two_rows() ? ", options on two rows" : "",
                call({"winfo", "manager", widget::title_block}).empty() ? ", no title" : "");
  }

  long bottom_edge() const { return winfo("rooty", ".") + winfo("height", "."); }
  long right_edge() const { return winfo("rootx", ".") + winfo("width", "."); }

  std::unique_ptr<WindowManager> manager;
};

// A laptop leaving its dock: the screen goes from 1366x768 to 800x600 with
// the window open, with and without a window manager.
class ScreenShrinkTest : public DesktopChangeTest,
                         public ::testing::WithParamInterface<const char*> {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1366, 768}; }
};

TEST_P(ScreenShrinkTest, TheWindowRefitsAnOpenWindowToTheSmallerScreen) {
  if (*GetParam()) manager = std::make_unique<WindowManager>(GetParam());
  open_window();
  ASSERT_FALSE(options_on_two_rows());
  ASSERT_EQ(min_size()[0], 1000);
  // Xvfb knows the one mode it started with; 800x600 is made first.
  run("xrandr", {"--newmode", "small", "40", "800", "840", "968", "1056", "600", "601", "605", "628"});
  run("xrandr", {"--addmode", "screen", "small"});
  run("xrandr", {"--output", "screen", "--mode", "small", "--fb", "800x600"});
  EXPECT_TRUE(settled([&] {
    return call({"winfo", "screenwidth", "."}) == "800" && options_on_two_rows() &&
           right_edge() <= 800 && bottom_edge() <= 600;
  }));
  print_window();
  EXPECT_LE(min_size()[0], 800);
  EXPECT_LE(min_size()[1], 600);
  expect_every_control_whole(800, 600);
  expect_lines_given_up_in_order();
}

INSTANTIATE_TEST_SUITE_P(Managers, ScreenShrinkTest, ::testing::Values("", "metacity"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param ? info.param : "NoWindowManager");
                         });

// A panel takes part of the screen while the window is open.
class WorkAreaShrinkTest : public DesktopChangeTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1366, 768}; }
};

TEST_F(WorkAreaShrinkTest, TheWindowRefitsToTheSmallerWorkArea) {
  run("xprop", {"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0, 0, 1366, 768"});
  open_window();
  const long height_before = winfo("height", ".");
  run("xprop", {"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0, 0, 1366, 560"});
  // No window manager says its title bar: a usual one is left above.
  EXPECT_TRUE(settled([&] { return bottom_edge() <= 560 - 40; }));
  print_window();
  EXPECT_LT(winfo("height", "."), height_before);
  EXPECT_LE(min_size()[1], 560 - 40);
  expect_every_control_whole(1366, 560 - 40);
}

// Two monitors side by side on one 3286x1080 screen: the window leaves the
// big one for a 1366x768 laptop whose lower edge is level with it.
class MonitorMoveTest : public DesktopChangeTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{3286, 1080}; }
};

TEST_F(MonitorMoveTest, TheWindowRefitsWhenItMovesToASmallerMonitor) {
  run("xrandr", {"--setmonitor", "big", "1920/508x1080/286+0+0", "screen"});
  run("xrandr", {"--setmonitor", "laptop", "1366/344x768/194+1920+312", "none"});
  run("xdotool", {"mousemove", "900", "500"});
  open_window();
  ASSERT_EQ(call({widget::log_box, "cget", "-height"}), "10");
  call({"wm", "geometry", ".", "+1930+320"});
  // The laptop, less a usual title bar and panel (no work area is told).
  EXPECT_TRUE(settled([&] {
    return winfo("rootx", ".") >= 1920 && bottom_edge() <= 1080 - 40 &&
           call({widget::log_box, "cget", "-height"}) != "10";
  }));
  print_window();
  expect_every_control_whole(3286, 1080 - 40, 1920);
  expect_lines_given_up_in_order();
}

// openbox opens a new window on the left monitor whatever the pointer's:
// fitted for the big one under the pointer, it lands on the small laptop
// and refits there.
class PlacedElsewhereTest : public DesktopChangeTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{3286, 1080}; }
};

TEST_F(PlacedElsewhereTest, UnderOpenboxTheWindowFitsTheMonitorItOpensOn) {
  run("xrandr", {"--setmonitor", "laptop", "1366/344x768/194+0+312", "screen"});
  run("xrandr", {"--setmonitor", "big", "1920/508x1080/286+1366+0", "none"});
  manager = std::make_unique<WindowManager>("openbox");
  run("xdotool", {"mousemove", "2300", "500"});
  open_window();
  // Whichever monitor it is on, it is whole inside it.
  const auto inside_its_monitor = [&] {
    const long centre = winfo("rootx", ".") + winfo("width", ".") / 2;
    const bool laptop = centre < 1366;
    return laptop ? right_edge() <= 1366 && bottom_edge() <= 1080 && winfo("rooty", ".") >= 312
                  : right_edge() <= 3286 && bottom_edge() <= 1080;
  };
  EXPECT_TRUE(settled(inside_its_monitor));
  print_window();
  const bool laptop = winfo("rootx", ".") + winfo("width", ".") / 2 < 1366;
  expect_every_control_whole(laptop ? 1366 : 3286, 1080, laptop ? 0 : 1366);
}

// A 640x480 screen: under a window manager the status line and the footer
// stay whole; the title block gives way first.
class TinyScreenTest : public DesktopChangeTest,
                       public ::testing::WithParamInterface<const char*> {
 protected:
  std::optional<Screen> own_display() const override { return Screen{640, 480}; }
};

TEST_P(TinyScreenTest, TheStatusLineAndFooterStayWholeOn640x480) {
  manager = std::make_unique<WindowManager>(GetParam());
  open_window();
  const std::vector<long> frame = frame_extents();
  EXPECT_TRUE(settled([&] { return bottom_edge() + frame.at(3) <= 480 && right_edge() <= 640; }));
  print_window();
  expect_every_control_whole(640, 480 - frame.at(3));
  for (const char* widget : {widget::status_lbl, widget::footer_lbl, widget::footer_version}) {
    SCOPED_TRACE(widget);
    EXPECT_EQ(winfo("ismapped", widget), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Managers, TinyScreenTest, ::testing::Values("metacity", "openbox"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace brelquin
