// The window made smaller and larger by hand: at every height down to its
// minimum, the output pane and then the format list give up lines so that
// the status line and the footer stay whole, and take them back when the
// window grows. Resized from outside, as a window manager does for the
// user, on an X server of the test's own.
#include "support/run_program.h"
#include "window_fixture.h"

namespace brelquin {
namespace {

using tk::Obj;

class ResizeFitTest : public ScriptedTkTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }
  void SetUp() override {
    ScriptedTkTest::SetUp();
    make_window_with_fake("exit 0\n");
    eval("update");
    natural_height = winfo("height", ".");
    min_height = std::stol(eval("lindex [wm minsize .] 1"));
  }

  long number(std::initializer_list<Obj> words) const { return std::stol(call(words)); }
  long winfo(const char* what, const std::string& widget) const {
    return number({"winfo", what, Obj::text(widget)});
  }
  long lines(const char* widget) const { return number({Obj(widget), "cget", "-height"}); }

  // Resizes the window the window manager would resize: Tk's wrapper.
  void resize_to(long height) {
    const ProgramResult found = run_program("xdotool", {"search", "--class", "Tovaskel"});
    ASSERT_EQ(found.status, 0) << found.output;
    const std::string id = found.output.substr(0, found.output.find('\n'));
    const ProgramResult resized = run_program(
        "xdotool", {"windowsize", id, std::to_string(winfo("width", ".")), std::to_string(height)});
    ASSERT_EQ(resized.status, 0) << resized.output;
  }

  bool whole(const char* widget) const {
    return winfo("ismapped", widget) == 1 &&
           winfo("height", widget) >= winfo("reqheight", widget) &&
           winfo("rooty", widget) + winfo("height", widget) <=
               winfo("rooty", ".") + winfo("height", ".");
  }

  // The window has the height given and its last-packed lines are whole.
  bool settled_at(long height) {
    eval("update idletasks");
    return winfo("height", ".") == height && whole(widget::status_lbl) &&
           whole(widget::footer_lbl) && whole(widget::footer_version);
  }

  long natural_height = 0;
  long min_height = 0;
};

TEST_F(ResizeFitTest, StatusLineAndFooterStayWholeAtEveryHeight) {
  ASSERT_EQ(lines(widget::log_box), 10);
  ASSERT_EQ(lines(widget::fmt_list), 10);
  struct Case {
    const char* name;
    long height;
  };
  const Case cases[] = {{"a little lower", natural_height - 40},
                        {"150 pixels lower", natural_height - 150},
                        {"the minimum", min_height},
                        {"back higher than it asked for", natural_height + 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resize_to(c.height);
    EXPECT_TRUE(pump_until([&] { return settled_at(c.height); }))
        << "height " << winfo("height", ".") << " of " << c.height << ", pane "
        << lines(widget::log_box) << ", list " << lines(widget::fmt_list);
    const long pane = lines(widget::log_box);
    const long list = lines(widget::fmt_list);
    // The pane first, then the list; neither below one line.
    if (list < 10) {
      EXPECT_LE(pane, 3);
    }
    if (pane < 3) {
      EXPECT_LE(list, 4);
    }
    EXPECT_GE(pane, 1);
    EXPECT_GE(list, 1);
    if (c.height >= natural_height) {
      EXPECT_EQ(pane, 10);
      EXPECT_EQ(list, 10);
    } else {
      EXPECT_LT(pane, 10);
    }
  }
}

}  // namespace
}  // namespace brelquin
