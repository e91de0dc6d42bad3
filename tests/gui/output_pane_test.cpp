// The output pane (and the other places outside text is shown): lines at the
// end with the end in view, the safe-text fallback for refused text, text
// shown verbatim and never evaluated, and exact round trips of odd text.
#include "window_fixture.h"

#include <filesystem>
#include <functional>

namespace brelquin {
namespace {

using tk::Obj;

// A bit of everything Tcl would read as script if the text were ever parsed.
const std::string METACHARACTERS =
    "[set ::evaluated 1] [exit 3] $env(HOME) { } \\ \" ; {open \\n";

// Sends text into the window through its own methods, or straight through Tcl, and compares it
// with what the widgets then hold. Text has to come back character for character, with a newline
// added per pane line, and none of it may run as Tcl. The cases inside a test share one window and
// interpreter, so the loops empty the pane or put a replaced widget command back before the next
// case.
class OutputPaneTest : public WindowTest {
 protected:
  // With no further arguments, xview and yview return two fractions of the content: 0 picks the
  // left or top visible edge, 1 the right or bottom one. A yview edge 1 of 1.0 therefore means the
  // end is in view.
  double view_edge(const char* axis, int which) const {
    return std::stod(list_elements(tk.call({Obj::text(widget::log_box), axis})).at(which));
  }

  // Makes the widget command refuse any call whose words hold U+00FF, the
  // character Tcl shows for the invalid byte "\xff".
  void refuse_invalid_byte(const std::string& widget) const {
    // The real command lives on under this one fixed name, so only one widget can be wrapped at a
    // time.
    call({"rename", Obj::text(widget), "::orig_widget"});
    // The check comes before the forwarding, so a refused call leaves the widget untouched. {*}
    // passes the original words on unchanged; the joined string is only for searching.
    call({"proc", Obj::text(widget), "args",
          "if {[string first \"\\u00ff\" [join $args]] >= 0} {error refused}; "
          "::orig_widget {*}$args"});
  }
};

TEST_F(OutputPaneTest, EachAppendIsOneLineEvenAnEmptyOne) {
  window->_log_append_line("a");
  window->_log_append_line("");
  window->_log_append_line();
  window->_log_append_line("b");
  EXPECT_EQ(pane_text(), "a\n\n\nb\n");
}

TEST_F(OutputPaneTest, TheEndStaysInViewAtTheLeftEdge) {
  const Obj box = Obj::text(widget::log_box);
  struct Case {
    const char* name;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"500 lines",
       [&] {
         for (int i = 1; i <= 500; ++i) window->_log_append_line("line " + std::to_string(i));
       }},
      {"user scrolled to the top",
       [&] {
         for (int i = 1; i <= 100; ++i) window->_log_append_line("line " + std::to_string(i));
         // Lays the lines out first, so that the scroll acts on the finished text.
         eval("update");
         tk.call({box, "yview", "moveto", "0"});
       }},
      {"user scrolled to the right",
       [&] {
         window->_log_append_line(std::string(3000, 'x'));
         eval("update");
         tk.call({box, "xview", "moveto", "1"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tk.call({box, "delete", "1.0", "end"});
    c.before();
    eval("update");
    window->_log_append_line("the last line");
    eval("update");
    EXPECT_EQ(view_edge("yview", 1), 1.0);
    EXPECT_EQ(view_edge("xview", 0), 0.0);
    // Tk keeps a newline of its own after the text. With "x\nthe last line\n" in the pane, end-1c
    // is 3.0, the empty line after the last append, and one line up is 2.0, where that append
    // starts.
    EXPECT_EQ(call({box, "get", "end-1c linestart - 1 line", "end-1c linestart - 1 line lineend"}),
              "the last line");
    // bbox gives an empty string for a character that is not on screen.
    EXPECT_NE(call({box, "bbox", "end-1c linestart - 1 line"}), "");
  }
}

TEST_F(OutputPaneTest, RefusedTextIsShownInItsSafeForm) {
  struct Case {
    const char* name;
    std::string widget;
    std::function<void(RIRIV_IDO&, std::string_view)> show;
    std::function<std::string()> shown;
    std::string suffix;
  };
  const Case cases[] = {
      {"pane", widget::log_box,
       [](RIRIV_IDO& w, std::string_view text) { w._log_append_line(text); },
       [&] { return pane_text(); }, "\n"},
      {"status line", widget::status_lbl,
       [](RIRIV_IDO& w, std::string_view text) { w._set_status(text); },
       [&] { return status_text(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refuse_invalid_byte(c.widget);
    c.show(*window, "caf\xff end");
    EXPECT_EQ(c.shown(), "caf? end" + c.suffix);
    call({"rename", Obj::text(c.widget), ""});
    call({"rename", "::orig_widget", Obj::text(c.widget)});
  }
}

TEST_F(OutputPaneTest, MetacharactersShowVerbatimInPaneStatusAndEntry) {
  window->_log_append_line(METACHARACTERS);
  window->_set_status(METACHARACTERS);
  const Obj entry = Obj::text(widget::url_entry);
  tk.call({entry, "insert", "0", Obj::text(METACHARACTERS)});
  eval("update");
  EXPECT_EQ(pane_text(), METACHARACTERS + "\n");
  EXPECT_EQ(status_text(), METACHARACTERS);
  EXPECT_EQ(call({entry, "get"}), METACHARACTERS);
  // Had the text been evaluated, its first bracket would have created this variable.
  EXPECT_EQ(eval("info exists ::evaluated"), "0");
}

class MetacharacterHomeTest : public OutputPaneTest {
 protected:
  // The text holds no slash, so it names a single folder.
  std::string home_dir() override { return home->make_dir(METACHARACTERS); }
};

TEST_F(MetacharacterHomeTest, FooterShowsTheHomePathVerbatim) {
  const std::string desktop = home->path() + "/" + METACHARACTERS + "/Desktop";
  EXPECT_EQ(footer_text(), "Using binary: " + WindowTestAccess::constants(*window).YT_DLP +
                               "\nSaving downloads to: " + desktop);
  EXPECT_TRUE(std::filesystem::is_directory(desktop));
  EXPECT_EQ(eval("info exists ::evaluated"), "0");
}

// One line at a time, so no line's oddity hides another's.
TEST_F(OutputPaneTest, OddTextRoundTripsExactly) {
  // The NUL case passes its length, 10, since a plain literal would end at the NUL.
  const std::string lines[] = {
      "grin \U0001F600 end",
      std::string("nul \0 byte", 10),
      "\ttabs\tinside\t",
      "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 mixed",
      "e\u0301 a\u0308 \u0915\u094d\u0937 o\u0332\u0303",
  };
  struct Way {
    const char* name;
    std::function<void(const std::string&)> append;
  };
  const Way ways[] = {
      {"one line", [&](const std::string& line) { window->_log_append_line(line); }},
      {"a job's batch",
       [&](const std::string& line) {
         OutputBatch batch;
         batch.add_pane_line(line);
         window->_apply_batch(PreparedBatch(std::move(batch)));
       }},
  };
  for (const Way& way : ways) {
    for (const std::string& line : lines) {
      SCOPED_TRACE(std::string(way.name) + ": " + line);
      tk.call({Obj::text(widget::log_box), "delete", "1.0", "end"});
      way.append(line);
      EXPECT_EQ(pane_text(), line + "\n");
    }
  }
}

}  // namespace
}  // namespace brelquin
