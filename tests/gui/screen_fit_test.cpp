// The window on small screens: on a 1366x768 laptop with a panel, and on an
// 800x600 netbook, the status line and the footer stay whole and inside the
// space the window may take. Each case runs on an X server of its own with
// that screen size.
#include "support/run_program.h"
#include "support/tk_fixture.h"

#include <optional>

namespace brelquin {
namespace {

using tk::Obj;

struct SmallScreen {
  const char* name;
  int width, height;
  std::optional<int> work_area_height;  // _NET_WORKAREA from 0,0 at full width
  long space_height;  // where the window's bottom edge must stay
  const char* minsize;
};

// Test names and messages show the case by its name.
void PrintTo(const SmallScreen& screen, std::ostream* out) { *out << screen.name; }

class ScreenFitTest : public TkTest, public ::testing::WithParamInterface<SmallScreen> {
 protected:
  std::optional<Screen> own_display() const override {
    return Screen{GetParam().width, GetParam().height};
  }
  void SetUp() override {
    TkTest::SetUp();
    const SmallScreen& screen = GetParam();
    if (screen.work_area_height) {
      const ProgramResult set = run_program(
          "xprop", {"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                    "0, 0, " + std::to_string(screen.width) + ", " +
                        std::to_string(*screen.work_area_height)});
      ASSERT_EQ(set.status, 0) << set.output;
    }
  }

  long number(std::initializer_list<Obj> words) const { return std::stol(call(words)); }
};

TEST_P(ScreenFitTest, StatusLineAndFooterStayWholeInsideTheSpace) {
  const SmallScreen& screen = GetParam();
  make_window_with_fake("exit 0\n");
  // The pane's height when the window is first mapped: it shrinks before.
  eval("bind . <Map> {lappend ::pane_height_at_map [.output.log_box cget -height]}");
  eval("update");
  ASSERT_FALSE(eval("info exists ::pane_height_at_map") == "0");
  EXPECT_LT(std::stol(eval("lindex $::pane_height_at_map 0")), 10);
  ASSERT_EQ(call({"winfo", "screenheight", "."}), std::to_string(screen.height));
  for (const char* widget : {widget::status_lbl, widget::footer_lbl, widget::footer_version}) {
    SCOPED_TRACE(widget);
    const Obj path(widget);
    EXPECT_EQ(call({"winfo", "ismapped", path}), "1");
    EXPECT_GE(number({"winfo", "height", path}), number({"winfo", "reqheight", path}));
    EXPECT_LE(number({"winfo", "rooty", path}) + number({"winfo", "height", path}),
              screen.space_height);
  }
  EXPECT_LE(number({"winfo", "height", "."}), screen.space_height);
  EXPECT_EQ(call({"wm", "minsize", "."}), screen.minsize);
  // The pane gave up its lines first, and keeps three.
  EXPECT_LT(number({Obj(widget::log_box), "cget", "-height"}), 10);
  EXPECT_GE(number({Obj(widget::log_box), "cget", "-height"}), 3);
  EXPECT_GE(number({Obj(widget::fmt_list), "cget", "-height"}), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenFitTest,
    ::testing::Values(SmallScreen{"Laptop1366x768WithAPanel", 1366, 768, 728, 728, "1000 420"},
                      SmallScreen{"Netbook800x600", 800, 600, std::nullopt, 600 - 40, "800 420"}),
    [](const ::testing::TestParamInfo<SmallScreen>& info) { return std::string(info.param.name); });

// On the suite's 1280x1024 display the window fits as it is.
using RoomyScreenTest = TkTest;

TEST_F(RoomyScreenTest, OnARoomyScreenNothingShrinks) {
  make_window_with_fake("exit 0\n");
  eval("update");
  EXPECT_EQ(call({Obj(widget::log_box), "cget", "-height"}), "10");
  EXPECT_EQ(call({Obj(widget::fmt_list), "cget", "-height"}), "10");
  EXPECT_EQ(call({"wm", "minsize", "."}), "1000 420");
}

}  // namespace
}  // namespace brelquin
