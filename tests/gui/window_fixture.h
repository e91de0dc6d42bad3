// The window tests' fixture: the real window with a temporary HOME and a
// do-nothing yt-dlp, mapped on the test display, plus script helpers.
#pragma once

#include "support/tk_fixture.h"
#include "tk/interp.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <vector>

namespace brelquin {

// A Tk interpreter (no window yet) with helpers for scripts and widgets.
class ScriptedTkTest : public TkTest {
 protected:
  // One option of a widget, as Tk reports it.
  std::string option(const std::string& widget, const char* name) const {
    return call({tk::Obj::text(widget), "cget", name});
  }
  std::string variable(const std::string& name) const { return tk.get_var(name.c_str()).str(); }

  // The first widget under "." of `widget_class` whose `option_name` is
  // `value` (say the radio button with -value videos), or "".
  std::string find_widget(const char* widget_class, const char* option_name,
                          const std::string& value) const {
    eval(
        "proc ::find_widget {class name value {parent .}} {\n"
        "  foreach child [winfo children $parent] {\n"
        "    if {[winfo class $child] eq $class && ![catch {$child cget $name} got]\n"
        "        && $got eq $value} {return $child}\n"
        "    set found [::find_widget $class $name $value $child]\n"
        "    if {$found ne {}} {return $found}\n"
        "  }\n"
        "  return {}\n"
        "}");
    return call({"::find_widget", widget_class, option_name, tk::Obj::text(value)});
  }
};

// The window, built and shown before each test.
class WindowTest : public ScriptedTkTest {
 protected:
  void SetUp() override {
    ScriptedTkTest::SetUp();
    home = std::make_unique<TempDir>();
    const std::string fake = home->write_script("bin/yt-dlp", "exit 0\n");
    make_window(constants_for(home_dir(), fake));
    eval("update");
  }

  // The window's HOME; by default the temporary folder itself.
  virtual std::string home_dir() { return home->path(); }
};

}  // namespace brelquin
