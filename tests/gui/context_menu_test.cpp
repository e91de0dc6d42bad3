// The right-click menus of the address entry, the output pane and the
// format list: their items, what each does, and how they pop up.
#include "window_fixture.h"

#include <functional>

namespace brelquin {
namespace {

using tk::Obj;

class ContextMenuTest : public WindowTest {
 protected:
  static std::string menu_of(const std::string& widget) { return widget + ".ctx_menu"; }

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

}  // namespace
}  // namespace brelquin
