// The right-click menus of the address entry, the output pane and the
// format list: their items, what each does, and how they pop up.
#include "process/child_env.h"
#include "process/child_process.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <tk.h>

#include <chrono>
#include <functional>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;

std::string menu_of(const std::string& widget) { return widget + ".ctx_menu"; }

constexpr const char* MENU_WIDGETS[] = {widget::url_entry, widget::log_box, widget::fmt_list};

// A right click on `widget` as the tests below give it, then its menu taken
// down again.
void right_click(const tk::Interp& tk, const std::string& widget, const char* button = "<Button-3>") {
  tk.call({"event", "generate", Obj::text(widget), button, "-x", "5", "-y", "5", "-rootx", "50",
           "-rooty", "50"});
  tk.call({"update"});
  tk.call({Obj::text(menu_of(widget)), "unpost"});
  tk.call({"update"});
}

// The menus are made at the first right click on their widget: the window
// starts without them.
TEST_F(WindowTest, EachMenuIsMadeAtTheFirstClickThatOpensIt) {
  for (const std::string widget : MENU_WIDGETS)
    EXPECT_EQ(call({"winfo", "exists", Obj::text(menu_of(widget))}), "0") << widget;
  for (const char* button : {"<Button-3>", "<Button-2>"}) {
    for (const std::string widget : MENU_WIDGETS) {
      SCOPED_TRACE(widget + " " + button);
      right_click(tk, widget, button);
      EXPECT_EQ(call({"winfo", "class", Obj::text(menu_of(widget))}), "Menu");
      // Made once: a later click posts the same menu.
      EXPECT_EQ(call({"winfo", "children", Obj::text(widget)}), menu_of(widget));
    }
  }
}

class ContextMenuTest : public WindowTest {
 protected:
  // Each widget's menu made by a first right click, as the user's would.
  void SetUp() override {
    WindowTest::SetUp();
    for (const std::string widget : MENU_WIDGETS) right_click(tk, widget);
  }

  // "<type> <label>" for each item, "separator" for separators.
  std::vector<std::string> items(const std::string& menu) const {
    std::vector<std::string> result;
    const std::string last = call({Obj::text(menu), "index", "end"});
    if (last == "none") return result;
    for (int i = 0; i <= std::stoi(last); ++i) {
      const Obj index = Obj::number(i);
      const std::string type = call({Obj::text(menu), "type", index});
      result.push_back(type == "separator"
                           ? type
                           : type + " " + call({Obj::text(menu), "entrycget", index, "-label"}));
    }
    return result;
  }

  void invoke(const std::string& widget, const char* label) const {
    const std::string menu = menu_of(widget);
    const std::vector<std::string> all = items(menu);
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i] == std::string("command ") + label) {
        call({Obj::text(menu), "invoke", Obj::number(static_cast<long>(i))});
        return;
      }
    }
    FAIL() << "no item " << label << " in " << menu;
  }

  void put_on_clipboard(const char* text) const {
    eval("clipboard clear");
    call({"clipboard", "append", "--", text});
  }
  std::string clipboard() const { return eval("clipboard get"); }

  void fill_list(const std::vector<std::string>& rows) const {
    for (const std::string& row : rows)
      call({Obj::text(widget::fmt_list), "insert", "end", Obj::text(row)});
  }
};

TEST_F(ContextMenuTest, EachMenuHasItsItemsAndBothButtonsPostIt) {
  const std::vector<std::string> edit_items = {"command Cut", "command Copy", "command Paste",
                                               "separator", "command Select All"};
  struct Case {
    std::string widget;
    std::vector<std::string> items;
  };
  const Case cases[] = {{widget::url_entry, edit_items},
                        {widget::log_box, edit_items},
                        {widget::fmt_list, {"command Copy Selected", "command Copy All"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget);
    const std::string menu = menu_of(c.widget);
    ASSERT_EQ(call({"winfo", "class", Obj::text(menu)}), "Menu");
    EXPECT_EQ(option(menu, "-tearoff"), "0");
    EXPECT_EQ(items(menu), c.items);
    const std::string right = call({"bind", Obj::text(c.widget), "<Button-3>"});
    EXPECT_NE(right, "");
    EXPECT_EQ(call({"bind", Obj::text(c.widget), "<Button-2>"}), right);
  }
}

TEST_F(ContextMenuTest, EntrySelectAllSelectsEverythingWithTheCursorAtTheEnd) {
  const Obj entry = Obj::text(widget::url_entry);
  tk.call({entry, "insert", "0", "https://example.invalid/v"});
  tk.call({entry, "icursor", "3"});
  invoke(widget::url_entry, "Select All");
  EXPECT_EQ(call({entry, "selection", "present"}), "1");
  EXPECT_EQ(call({entry, "index", "sel.first"}), "0");
  EXPECT_EQ(call({entry, "index", "sel.last"}), "25");
  EXPECT_EQ(call({entry, "index", "insert"}), "25");
}

TEST_F(ContextMenuTest, PaneSelectAllSelectsAllTextButTheFinalNewline) {
  const Obj box = Obj::text(widget::log_box);
  invoke(widget::log_box, "Select All");
  EXPECT_EQ(call({box, "tag", "ranges", "sel"}), "");

  window->_log_append_line("first");
  window->_log_append_line("second");
  invoke(widget::log_box, "Select All");
  EXPECT_EQ(call({box, "tag", "ranges", "sel"}), "1.0 3.0");
  EXPECT_EQ(call({box, "get", "sel.first", "sel.last"}), "first\nsecond\n");
}

TEST_F(ContextMenuTest, ListCopyItems) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    const char* selected;  // row index, or nullptr
    const char* item;
    const char* clipboard;
  };
  const Case cases[] = {
      {"all of three rows", {"a", "b", "c"}, nullptr, "Copy All", "a\nb\nc"},
      {"all of an empty list", {}, nullptr, "Copy All", ""},
      {"selected without a selection", {"a", "b", "c"}, nullptr, "Copy Selected", "untouched"},
      {"selected row", {"a", "b", "c"}, "1", "Copy Selected", "b"},
  };
  const Obj list = Obj::text(widget::fmt_list);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    call({list, "delete", "0", "end"});
    fill_list(c.rows);
    if (c.selected) call({list, "selection", "set", c.selected});
    put_on_clipboard("untouched");
    invoke(widget::fmt_list, c.item);
    EXPECT_EQ(clipboard(), c.clipboard);
  }
}

TEST_F(ContextMenuTest, EntryCutCopyPaste) {
  const Obj entry = Obj::text(widget::url_entry);
  tk.call({entry, "insert", "0", "hello world"});
  tk.call({entry, "selection", "range", "0", "5"});
  invoke(widget::url_entry, "Copy");
  EXPECT_EQ(clipboard(), "hello");
  EXPECT_EQ(call({entry, "get"}), "hello world");

  tk.call({entry, "delete", "0", "end"});
  invoke(widget::url_entry, "Paste");
  EXPECT_EQ(call({entry, "get"}), "hello");

  tk.call({entry, "insert", "end", " world"});
  tk.call({entry, "selection", "range", "5", "end"});
  invoke(widget::url_entry, "Cut");
  EXPECT_EQ(call({entry, "get"}), "hello");
  EXPECT_EQ(clipboard(), " world");
}

TEST_F(ContextMenuTest, ClickPostsTheMenuWithoutGrab) {
  const Obj list = Obj::text(widget::fmt_list);
  fill_list({"18  mp4 640x360", "22  mp4 1280x720", "137 mp4 1920x1080"});
  call({list, "selection", "set", "2"});
  eval("update");
  for (const std::string widget : {widget::url_entry, widget::log_box, widget::fmt_list}) {
    for (const char* button : {"<Button-3>", "<Button-2>"}) {
      SCOPED_TRACE(widget + " " + button);
      const Obj menu = Obj::text(menu_of(widget));
      call({"event", "generate", Obj::text(widget), button, "-x", "5", "-y", "5", "-rootx", "50",
            "-rooty", "50"});
      eval("update");
      EXPECT_EQ(call({"winfo", "ismapped", menu}), "1");
      EXPECT_EQ(eval("grab current"), "");
      // A click on the list selects the row under the pointer (the first);
      // elsewhere the list keeps its selection.
      EXPECT_EQ(call({list, "curselection"}), widget == widget::fmt_list ? "0" : "2");
      call({list, "selection", "clear", "0", "end"});
      call({list, "selection", "set", "2"});
      call({menu, "unpost"});
      eval("update");
      EXPECT_EQ(call({"winfo", "ismapped", menu}), "0");
    }
  }
}

// The row under the pointer is what "Copy Selected" copies, whatever was
// selected before; below the last row the selection stays.
TEST_F(ContextMenuTest, RightClickOnARowSelectsItForCopySelected) {
  const Obj list = Obj::text(widget::fmt_list);
  fill_list({"18  mp4 640x360", "22  mp4 1280x720", "137 mp4 1920x1080"});
  call({list, "selection", "set", "0"});
  eval("update");
  const std::vector<Obj> row = tk.call({list, "bbox", "1"}).elements();
  ASSERT_EQ(row.size(), 4u);
  const long y = *row[1].as_long() + *row[3].as_long() / 2;
  const auto right_click_at = [&](long at) {
    call({"event", "generate", list, "<Button-3>", "-x", "5", "-y", Obj::number(at), "-rootx",
          "50", "-rooty", "50"});
    eval("update");
    call({Obj::text(menu_of(widget::fmt_list)), "unpost"});
  };
  right_click_at(y);
  EXPECT_EQ(call({list, "curselection"}), "1");
  invoke(widget::fmt_list, "Copy Selected");
  EXPECT_EQ(clipboard(), "22  mp4 1280x720");

  right_click_at(std::stol(call({"winfo", "height", list})) - 2);
  EXPECT_EQ(call({list, "curselection"}), "1");
}

// A posted menu holds no grab, so the window takes it down: on a click
// elsewhere in it, when the program loses the focus, when the window is
// withdrawn, and on Escape. Real pointer and key events through the X
// server, on a server of the test's own (no other test takes the focus).
class MenuClosingTest : public WindowTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }

  void xdotool(const std::vector<std::string>& args) const {
    const ProgramResult result = run_program("xdotool", args);
    ASSERT_EQ(result.status, 0) << result.output;
  }

  // Presses and releases `button` over the middle of `widget`.
  void click(const std::string& widget, int button) const {
    const Obj path = Obj::text(widget);
    const long x = std::stol(call({"winfo", "rootx", path})) +
                   std::stol(call({"winfo", "width", path})) / 2;
    const long y = std::stol(call({"winfo", "rooty", path})) +
                   std::stol(call({"winfo", "height", path})) / 2;
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
  }

  // A menu not made yet (before its first right click) is not mapped.
  bool mapped(const std::string& window) const {
    return call({"winfo", "exists", Obj::text(window)}) == "1" &&
           call({"winfo", "ismapped", Obj::text(window)}) == "1";
  }

  // Gives the window the keyboard focus through the X server, `widget`
  // within it.
  void focus_window(const std::string& widget) {
    call({"focus", "-force", Obj::text(widget)});
    eval("update");
  }

  // Right-clicks `widget` and waits until its menu shows.
  void open_menu_of(const std::string& widget) {
    click(widget, 3);
    ASSERT_TRUE(pump_until([&] { return mapped(widget + ".ctx_menu"); }, 5s));
  }
};

TEST_F(MenuClosingTest, ARightClickOpensTheMenuAndAnotherRightClickReplacesIt) {
  focus_window(widget::url_entry);
  open_menu_of(widget::fmt_list);
  // The right click's own press does not close the menu it opened.
  pump_for(200ms);
  EXPECT_TRUE(mapped(widget::fmt_list + std::string(".ctx_menu")));
  EXPECT_EQ(eval("grab current"), "");
  open_menu_of(widget::url_entry);
  EXPECT_TRUE(pump_until([&] { return !mapped(widget::fmt_list + std::string(".ctx_menu")); },
                         5s));
}

TEST_F(MenuClosingTest, ThePostedMenuGoesAwayWhenTheUserTurnsElsewhere) {
  struct Case {
    const char* name;
    std::function<void()> turn_away;
    std::function<void()> come_back;
  };
  // The pointer moves off the window onto the bare desktop, and the focus
  // goes to the desktop's root window (as clicking the desktop does under
  // some window managers); the keyboard then reaches none of our windows.
  const std::string root =
      std::to_string(XDefaultRootWindow(Tk_Display(Tk_MainWindow(tk.raw()))));

  const Case cases[] = {
      {"a click elsewhere in the window",
       [&] {
         click(widget::log_box, 1);
         // The click still does what it does there.
         ASSERT_TRUE(pump_until([&] { return call({"focus"}) == widget::log_box; }, 5s));
       },
       [] {}},
      {"the focus leaves the program",
       [&] {
         const std::string x = std::to_string(std::stol(call({"winfo", "screenwidth", "."})) - 2);
         const std::string y = std::to_string(std::stol(call({"winfo", "screenheight", "."})) - 2);
         ASSERT_EQ(call({"winfo", "containing", Obj::text(x), Obj::text(y)}), "");
         xdotool({"mousemove", x, y});
         xdotool({"windowfocus", "--sync", root});
       },
       [] {}},
      {"Escape with the keyboard back in the window",
       [&] {
         call({"focus", "-force", widget::url_entry});
         ASSERT_TRUE(pump_until([&] { return call({"focus"}) == widget::url_entry; }, 5s));
         xdotool({"key", "--clearmodifiers", "Escape"});
       },
       [] {}},
      {"the window is withdrawn", [&] { call({"wm", "withdraw", "."}); },
       [&] {
         call({"wm", "deiconify", "."});
         ASSERT_TRUE(pump_until([&] { return mapped("."); }, 5s));
       }},
  };
  const std::string menu = widget::url_entry + std::string(".ctx_menu");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whatever an earlier case left posted goes first.
    call({"::tk::MenuUnpost", ""});
    focus_window(widget::url_entry);
    open_menu_of(widget::url_entry);
    c.turn_away();
    EXPECT_TRUE(pump_until([&] { return !mapped(menu); }, 5s));
    c.come_back();
  }
}

// Every connection the X server admits, held open until the filler goes:
// a server full of clients, as a busy desktop's can be.
class FullServer {
 public:
  FullServer() {
    while (connections_.size() < 4096) {
      Display* display = XOpenDisplay(nullptr);
      if (!display) return;
      connections_.push_back(display);
    }
  }
  ~FullServer() {
    for (Display* display : connections_) XCloseDisplay(display);
  }
  FullServer(const FullServer&) = delete;
  FullServer& operator=(const FullServer&) = delete;

 private:
  std::vector<Display*> connections_;
};

// The connection that watches presses outside a menu could not be opened
// at one post (the server was full): at the next post it is, and a click
// on the desktop closes that menu. The pointer rests on the desktop
// throughout, so that only that watch can tell of the click.
TEST_F(MenuClosingTest, AServerFullOnceStillLetsLaterMenusCloseOnAClickOutside) {
  const std::string x = std::to_string(std::stol(call({"winfo", "screenwidth", "."})) - 2);
  const std::string y = std::to_string(std::stol(call({"winfo", "screenheight", "."})) - 2);
  ASSERT_EQ(call({"winfo", "containing", Obj::text(x), Obj::text(y)}), "");
  xdotool({"mousemove", x, y});
  pump_for(300ms);
  focus_window(widget::url_entry);
  const std::string menu = widget::url_entry + std::string(".ctx_menu");
  const auto post = [&] {
    call({"event", "generate", widget::url_entry, "<Button-3>", "-x", "5", "-y", "5", "-rootx",
          "50", "-rooty", "50"});
    eval("update");
    ASSERT_TRUE(mapped(menu));
  };
  {
    FullServer full;
    Display* one_more = XOpenDisplay(nullptr);
    ASSERT_EQ(one_more, nullptr) << "the server still admits clients";
    post();
    call({"::tk::MenuUnpost", ""});
    eval("update");
  }
  post();
  pump_for(300ms);
  ASSERT_TRUE(mapped(menu));
  xdotool({"click", "1"});
  EXPECT_TRUE(pump_until([&] { return !mapped(menu); }, 5s));
}

// A window manager's Alt+Tab switcher (a stand-in playing Cinnamon's X
// events: a keyboard grab, the focus at PointerRoot while it lasts, a
// popup over the pointer, then the chosen window activated as of the key
// press) with a menu posted under the pointer: the menu goes, and the
// window the switcher chose keeps the focus. Tk must not take the focus
// for the menu on the way (it would then hand it to PointerRoot later than
// the switcher's request, which the server then ignores).
TEST_F(MenuClosingTest, AltTabWithAMenuPostedLeavesTheChosenWindowFocused) {
  TempDir folder;
  const std::string script =
      folder.write_file("other.tcl", "wm title . Other\nwm geometry . 200x100+900+700\n");
  ChildProcess other = ChildProcess::spawn("wish", {script}, clean_subprocess_env());
  std::string other_window;
  ASSERT_TRUE(pump_until([&] {
    const ProgramResult found = run_program("xdotool", {"search", "--class", "Other"});
    other_window = found.output.substr(0, found.output.find('\n'));
    return found.status == 0 && !other_window.empty();
  }));
  Display* display = Tk_Display(Tk_MainWindow(tk.raw()));
  const auto focus = [&] {
    Window window = None;
    int revert_to = 0;
    XGetInputFocus(display, &window, &revert_to);
    return window;
  };
  focus_window(widget::url_entry);
  const std::string menu = widget::url_entry + std::string(".ctx_menu");
  open_menu_of(widget::url_entry);
  ChildProcess switcher = ChildProcess::spawn(
      "/usr/bin/python3", {support_file("alt_tab_switcher.py"), other_window}, clean_subprocess_env());
  std::string said;
  ASSERT_TRUE(pump_until([&] {
    pollfd ready{switcher.output_fd(), POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) return false;
    char buffer[256];
    const std::size_t count = switcher.read(buffer, sizeof buffer);
    said.append(buffer, count);
    return count == 0;
  }));
  EXPECT_EQ(switcher.wait(), 0) << said;
  ASSERT_NE(said.find("activated"), std::string::npos) << said;
  const Window chosen = std::stoul(other_window);
  EXPECT_TRUE(pump_until([&] { return !mapped(menu); }, 5s));
  EXPECT_TRUE(pump_until([&] { return focus() == chosen; }, 5s)) << "focus " << focus();
  // And it stays there once everything settled.
  pump_for(500ms);
  EXPECT_EQ(focus(), chosen);
  ::kill(other.pid(), SIGTERM);
  other.wait();
}

}  // namespace
}  // namespace brelquin
