// What the tests of the window's fit share: the window's controls whole
// inside a space, the lines given up in order, the options on one or two
// rows, the minimum size.
#pragma once

#include "support/run_program.h"
#include "window_fixture.h"

#include <string>
#include <vector>

namespace brelquin {

class FitTest : public ScriptedTkTest {
 protected:
  long number(std::initializer_list<tk::Obj> words) const { return std::stol(call(words)); }
  long winfo(const char* what, const std::string& widget) const {
    return number({"winfo", what, tk::Obj::text(widget)});
  }

  void run(const std::string& program, const std::vector<std::string>& args) {
    const ProgramResult result = run_program(program, args);
    ASSERT_EQ(result.status, 0) << program << ": " << result.output;
  }

  // The output pane gave up its lines before the list, down to three, and
  // the list down to four before the pane went lower.
  void expect_lines_given_up_in_order() const {
    const long pane = number({tk::Obj(widget::log_box), "cget", "-height"});
    const long list = number({tk::Obj(widget::fmt_list), "cget", "-height"});
    EXPECT_GE(pane, 1);
    EXPECT_GE(list, 1);
    if (list < 10) {
      EXPECT_LE(pane, 3);
    }
    if (pane < 3) {
      EXPECT_LE(list, 4);
    }
    if (list < 4) {
      EXPECT_EQ(pane, 1);
    }
  }

  // The controls, captions, the status line and the footer, as paths. The
  // title block and the credit line may give way on a very low screen:
  // they count only where the window shows them.
  std::vector<std::string> controls() const {
    eval(
        "proc ::controls {{parent .}} {\n"
        "  set found {}\n"
        "  foreach child [winfo children $parent] {\n"
        "    if {$child in {.title .title.subtitle_lbl} && [winfo manager $child] eq {}} continue\n"
        "    set class [winfo class $child]\n"
        "    if {$class in {Button Radiobutton Checkbutton Entry Listbox Text Scrollbar}\n"
        "        || ($class eq {Label} && [$child cget -text] ne { | })} {\n"
        "      lappend found $child\n"
        "    }\n"
        "    lappend found {*}[::controls $child]\n"
        "  }\n"
        "  return $found\n"
        "}");
    return eval_list("::controls");
  }

  // Every control (controls()): mapped, at least its requested size, inside
  // the window, and inside `left` to `right`, above `bottom` (screen
  // coordinates).
  void expect_every_control_whole(long right, long bottom, long left = 0) const {
    const long window_right = winfo("rootx", ".") + winfo("width", ".");
    EXPECT_LE(window_right, right);
    EXPECT_GE(winfo("rootx", "."), left);
    for (const std::string& control : controls()) {
      SCOPED_TRACE(control);
      EXPECT_EQ(winfo("ismapped", control), 1);
      EXPECT_GE(winfo("width", control), winfo("reqwidth", control));
      EXPECT_GE(winfo("height", control), winfo("reqheight", control));
      EXPECT_LE(winfo("rootx", control) + winfo("width", control), window_right);
      EXPECT_LE(winfo("rooty", control) + winfo("height", control), bottom);
    }
  }

  bool options_on_two_rows() const {
    return winfo("rooty", ".options.save") > winfo("rooty", ".options.mode");
  }

  std::vector<long> min_size() const {
    std::vector<long> size;
    for (const std::string& value : eval_list("wm minsize .")) size.push_back(std::stol(value));
    return size;
  }
};

}  // namespace brelquin
