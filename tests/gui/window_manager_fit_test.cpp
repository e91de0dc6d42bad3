// The window under a real window manager on a 1024x600 screen: fitted with
// the title bar the window manager announces, before it first maps the
// window, so nothing of it falls below the screen. openbox is given a title
// font that makes its title bar far higher than the usual 40 pixels.
#include "window_fixture.h"
#include "window_manager.h"

#include <fstream>

namespace brelquin {
namespace {

using tk::Obj;

struct WindowManagerCase {
  const char* name;
  const char* program;
  bool tall_title;  // openbox with a 40-point title font
};

void PrintTo(const WindowManagerCase& manager, std::ostream* out) { *out << manager.name; }

class WindowManagerFitTest : public ScriptedTkTest,
                             public ::testing::WithParamInterface<WindowManagerCase> {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1024, 600}; }

  void SetUp() override {
    ScriptedTkTest::SetUp();
    config = std::make_unique<TempDir>();
    std::vector<std::string> args;
    if (GetParam().tall_title) {
      const std::string rc = config->file("rc.xml");
      std::ofstream(rc) << "<?xml version=\"1.0\"?>\n"
                           "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><theme>\n"
                           "<font place=\"ActiveWindow\"><name>sans</name><size>40</size></font>\n"
                           "<font place=\"InactiveWindow\"><name>sans</name><size>40</size></font>\n"
                           "</theme></openbox_config>\n";
      args = {"--config-file", rc};
    }
    manager = std::make_unique<WindowManager>(GetParam().program, args);
  }

  void TearDown() override {
    manager.reset();
    ScriptedTkTest::TearDown();
  }

  long number(const std::string& script) const { return std::stol(eval(script)); }

  std::unique_ptr<TempDir> config;
  std::unique_ptr<WindowManager> manager;
};

TEST_P(WindowManagerFitTest, TheWindowFitsWithTheAnnouncedTitleBar) {
  make_window_with_fake("exit 0\n");
  // What the window asks for when it is first mapped: the fit comes before.
  eval("bind . <Map> {if {\"%W\" eq \".\"} {lappend ::height_at_map [winfo reqheight .]}}");
  ASSERT_TRUE(pump_until([&] { return eval("info exists ::height_at_map") == "1"; }));
  // Asked between whole rounds of events: each question takes a while.
  std::vector<long> frame;
  ASSERT_TRUE(pump_until([&] {
    eval("update");
    frame = frame_extents();
    return !frame.empty();
  })) << "the window manager framed no window";
  const long title_and_border = frame[2] + frame[3];
  if (GetParam().tall_title) {
    ASSERT_GT(title_and_border, 40 + 18);
  }
  EXPECT_LE(number("lindex $::height_at_map 0") + title_and_border, 600);
  // And it stays whole where the window manager put it.
  EXPECT_TRUE(pump_until([&] {
    eval("update idletasks");
    return number("winfo rooty .") + number("winfo height .") + frame[3] <= 600 &&
           number("winfo height .") >= number("winfo reqheight .");
  }));
  for (const char* widget : {widget::status_lbl, widget::footer_lbl, widget::footer_version}) {
    SCOPED_TRACE(widget);
    const Obj path(widget);
    EXPECT_EQ(call({"winfo", "ismapped", path}), "1");
    EXPECT_GE(std::stol(call({"winfo", "height", path})),
              std::stol(call({"winfo", "reqheight", path})));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Managers, WindowManagerFitTest,
    ::testing::Values(WindowManagerCase{"Metacity", "metacity", false},
                      WindowManagerCase{"OpenboxWithATallTitleBar", "openbox", true}),
    [](const ::testing::TestParamInfo<WindowManagerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelquin
