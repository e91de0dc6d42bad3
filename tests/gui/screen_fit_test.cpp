// The window on the screen it opens on: on a 1366x768 laptop with a panel,
// a 1024x768 virtual machine and an 800x600 netbook, every control stays
// visible and whole inside the space the window may take, and on a laptop
// beside a big monitor the window fits the monitor under the pointer. Each
// case runs on an X server of its own with that screen.
#include "fit_checks.h"
#include "support/run_program.h"

#include <optional>

namespace brelquin {
namespace {

using tk::Obj;

struct SmallScreen {
  const char* name;
  int width, height;
  std::optional<int> work_area_height;  // _NET_WORKAREA from 0,0 at full width
  long bottom;  // where the window's bottom edge must stay
  bool two_option_rows;  // the options row does not fit on one
};

// Test names and messages show the case by its name.
void PrintTo(const SmallScreen& screen, std::ostream* out) { *out << screen.name; }

class ScreenFitTest : public FitTest, public ::testing::WithParamInterface<SmallScreen> {
 protected:
  std::optional<Screen> own_display() const override {
    return Screen{GetParam().width, GetParam().height};
  }
  void SetUp() override {
    FitTest::SetUp();
    const SmallScreen& screen = GetParam();
    if (screen.work_area_height)
      run("xprop", {"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                    "0, 0, " + std::to_string(screen.width) + ", " +
                        std::to_string(*screen.work_area_height)});
  }
};

TEST_P(ScreenFitTest, EveryControlStaysWholeInsideTheSpace) {
  const SmallScreen& screen = GetParam();
  make_window_with_fake("exit 0\n");
  // The pane's height when the window is first mapped: it shrinks before.
  eval("bind . <Map> {lappend ::pane_height_at_map [.output.log_box cget -height]}");
  eval("update");
  ASSERT_FALSE(eval("info exists ::pane_height_at_map") == "0");
  EXPECT_LT(std::stol(eval("lindex $::pane_height_at_map 0")), 10);
  ASSERT_EQ(call({"winfo", "screenheight", "."}), std::to_string(screen.height));
  expect_every_control_whole(screen.width, screen.bottom);
  EXPECT_LE(winfo("height", "."), screen.bottom);
  expect_lines_given_up_in_order();
  // Two rows of options only where one does not fit.
  EXPECT_EQ(options_on_two_rows(), screen.two_option_rows);
  EXPECT_EQ(min_size()[0], std::min(screen.width, 1000));
  EXPECT_GE(min_size()[1], 420);
  EXPECT_LE(min_size()[1], screen.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenFitTest,
    ::testing::Values(SmallScreen{"Laptop1366x768WithAPanel", 1366, 768, 728, 728, false},
                      SmallScreen{"VirtualMachine1024x768", 1024, 768, std::nullopt, 768 - 40,
                                  false},
                      SmallScreen{"Netbook800x600", 800, 600, std::nullopt, 600 - 40, true}),
    [](const ::testing::TestParamInfo<SmallScreen>& info) { return std::string(info.param.name); });

// On the suite's 1280x1024 display the window fits as it is.
using RoomyScreenTest = FitTest;

TEST_F(RoomyScreenTest, OnARoomyScreenNothingChanges) {
  make_window_with_fake("exit 0\n");
  eval("update");
  EXPECT_EQ(call({Obj(widget::log_box), "cget", "-height"}), "10");
  EXPECT_EQ(call({Obj(widget::fmt_list), "cget", "-height"}), "10");
  EXPECT_EQ(call({Obj(widget::log_box), "cget", "-width"}), "130");
  EXPECT_EQ(call({Obj(widget::url_entry), "cget", "-width"}), "100");
  EXPECT_EQ(eval_list("pack slaves .options"),
            (std::vector<std::string>{".options.mode", ".options.bar1", ".options.save",
                                      ".options.bar2", ".options.force_english"}));
  EXPECT_EQ(min_size()[0], 1000);
  EXPECT_GE(min_size()[1], 420);
  EXPECT_LT(min_size()[1], winfo("height", "."));
}

// Two monitors side by side make one 3286x1080 screen: a 1920x1080 one and
// a 1366x768 laptop whose lower edge is level with it, with a 40 pixel
// panel along the bottom of the screen.
struct Pointer {
  const char* name;
  int x, y;
  bool shrinks;
};

void PrintTo(const Pointer& pointer, std::ostream* out) { *out << pointer.name; }

class MonitorFitTest : public FitTest, public ::testing::WithParamInterface<Pointer> {
 protected:
  std::optional<Screen> own_display() const override { return Screen{3286, 1080}; }
  void SetUp() override {
    FitTest::SetUp();
    // The first replaces the screen's own monitor; our connection keeps the
    // server from resetting them away.
    run("xrandr", {"--setmonitor", "big", "1920/508x1080/286+0+0", "screen"});
    run("xrandr", {"--setmonitor", "laptop", "1366/344x768/194+1920+312", "none"});
    run("xprop", {"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                  "0, 0, 3286, 1040"});
    run("xdotool", {"mousemove", std::to_string(GetParam().x), std::to_string(GetParam().y)});
  }
};

TEST_P(MonitorFitTest, TheWindowFitsTheMonitorUnderThePointer) {
  make_window_with_fake("exit 0\n");
  // Where metacity and Cinnamon's window manager open it: on the pointer's
  // monitor (with no window manager it would open at 0,0, on the big one,
  // and be fitted to that one).
  const bool laptop = GetParam().x >= 1920;
  call({"wm", "geometry", ".", laptop ? "+1920+312" : "+0+0"});
  eval("update");
  if (GetParam().shrinks) {
    // The laptop's part of the work area, less a title bar.
    EXPECT_LE(winfo("height", "."), 1040 - 312 - 40);
    expect_every_control_whole(3286, 1040, 1920);
    expect_lines_given_up_in_order();
  } else {
    EXPECT_EQ(call({Obj(widget::log_box), "cget", "-height"}), "10");
    EXPECT_EQ(call({Obj(widget::fmt_list), "cget", "-height"}), "10");
  }
}

INSTANTIATE_TEST_SUITE_P(Pointers, MonitorFitTest,
                         ::testing::Values(Pointer{"OnTheLaptop", 2600, 700, true},
                                           Pointer{"OnTheBigMonitor", 900, 500, false}),
                         [](const ::testing::TestParamInfo<Pointer>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brelquin
