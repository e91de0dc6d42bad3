// The window's layout: title, size, packing order and options, the look of
// each widget, the choices, and how the window grows.
#include "window_fixture.h"

#include <algorithm>
#include <map>

namespace brelquin {
namespace {

using tk::Obj;

// Checks the built window by asking Tk itself: every expected value is compared with what pack,
// winfo, cget or a variable reports. Widgets sit inside frames whose paths the tests do not know,
// so the helpers climb from a known widget to the child of "." that holds it and give that block a
// readable name. The packing tests work on those names, while the others address widgets by path.
// They rely on the base SetUp having built the window and run "update", since sizes are real only
// after that.
class WindowLayoutTest : public WindowTest {
 protected:
  // The child of "." that holds `widget`.
  std::string block_of(std::string widget) const {
    // Climbs one parent at a time, so a widget packed directly in "." comes back unchanged. The
    // widget must lie below ".": the main window's own parent is the empty string, which never
    // equals ".".
    for (;;) {
      const std::string parent = call({"winfo", "parent", Obj::text(widget)});
      if (parent == ".") return widget;
      widget = parent;
    }
  }

  // Names for the children of "." by what they hold; captions by their text.
  std::string describe_block(const std::string& block) const {
    // Built anew on each call, because the paths of the frames are found by asking Tk. The blocks
    // must all differ: two entries with the same path would leave just one name in the map.
    const std::map<std::string, std::string> known = {
        {block_of(widget::title_lbl), "title block"},
        {widget::url_entry, "url_entry"},
        {block_of(find_widget("Radiobutton", "-value", "videos")), "options row"},
        {block_of(widget::btn_get), "upper buttons"},
        {block_of(widget::fmt_list), "format list frame"},
        {block_of(widget::btn_download), "lower buttons"},
        {block_of(widget::log_box), "output frame"},
        {widget::status_lbl, "status_lbl"},
        {block_of(widget::footer_lbl), "footer"},
    };
    // The lookup comes before the class check, so a block listed above keeps its fixed name even
    // if it is a Label.
    if (const auto it = known.find(block); it != known.end()) return it->second;
    if (call({"winfo", "class", Obj::text(block)}) == "Label")
      return "caption " + option(block, "-text");
    // An unexpected block keeps its path in the name, so a failed order check shows which widget
    // it was.
    return "other " + block;
  }

  // The reverse of describe_block, for looking up a path by name. Two blocks with the same
  // description would collapse into the later one.
  std::map<std::string, std::string> blocks_by_description() const {
    std::map<std::string, std::string> blocks;
    for (const std::string& block : eval_list("pack slaves ."))
      blocks[describe_block(block)] = block;
    return blocks;
  }

  std::string pack_option(const std::string& widget, const char* name) const {
    // "pack info" answers with option and value pairs, which "dict get" reads as a dictionary. The
    // widget must be packed, or Tk raises an error.
    return call({"dict", "get", tk.call({"pack", "info", Obj::text(widget)}), name});
  }

  std::string winfo(const char* what, const std::string& widget) const {
    return call({"winfo", what, Obj::text(widget)});
  }
};

TEST_F(WindowLayoutTest, TitleAndMinimumSize) {
  EXPECT_EQ(eval("wm title ."), "Brelquin");
  // At least 1000 by 420; higher where the status line and the footer need
  // it below one pane line and two list lines.
  EXPECT_EQ(eval("lindex [wm minsize .] 0"), "1000");
  const int min_height = std::stoi(eval("lindex [wm minsize .] 1"));
  EXPECT_GE(min_height, 420);
  // The actual size is checked as well as the minimum, as numbers: compared as text, "420" would
  // sort after "1000".
  EXPECT_GE(std::stoi(eval("winfo width .")), 1000);
  EXPECT_GE(std::stoi(eval("winfo height .")), min_height);
}

TEST_F(WindowLayoutTest, BlocksArePackedTopToBottomInOrder) {
  std::vector<std::string> order;
  // "pack slaves" lists the blocks in packing order, which the packer also uses to hand out space,
  // so a swapped pair fails even if both blocks are there.
  for (const std::string& block : eval_list("pack slaves .")) order.push_back(describe_block(block));
  EXPECT_EQ(order, (std::vector<std::string>{
                       "title block", "caption URL:", "url_entry", "options row", "upper buttons",
                       "caption Available Formats:", "format list frame", "lower buttons",
                       "caption Output:", "output frame", "status_lbl", "footer"}));
  // The lower row is compared by exact paths, so an additional button in that frame fails too.
  EXPECT_EQ(list_elements(tk.call({"pack", "slaves", Obj::text(block_of(widget::btn_download))})),
            (std::vector<std::string>{widget::btn_download, widget::btn_reset, widget::btn_update}));
}

TEST_F(WindowLayoutTest, PackOptions) {
  struct Case {
    const char* block;
    const char* option;
    const char* expected;
  };
  // Expected values are spelled as Tk prints them: "10 4" is 10 pixels above and 4 below, while a
  // lone "6" means 6 on both sides.
  const Case cases[] = {
      {"title block", "-pady", "10 4"},
      {"title block", "-fill", "x"},
      {"caption URL:", "-pady", "6 0"},
      {"url_entry", "-padx", "8"},
      {"url_entry", "-pady", "0 6"},
      {"url_entry", "-fill", "x"},
      {"options row", "-pady", "0 8"},
      {"options row", "-fill", "x"},
      {"upper buttons", "-pady", "0 6"},
      {"upper buttons", "-anchor", "w"},
      {"caption Available Formats:", "-anchor", "w"},
      {"format list frame", "-pady", "2 8"},
      {"format list frame", "-fill", "both"},
      {"lower buttons", "-pady", "6"},
      {"lower buttons", "-anchor", "w"},
      {"caption Output:", "-anchor", "w"},
      {"output frame", "-pady", "2 6"},
      {"output frame", "-fill", "both"},
      {"status_lbl", "-fill", "x"},
      {"status_lbl", "-pady", "2 6"},
      {"footer", "-side", "bottom"},
      {"footer", "-fill", "x"},
      {"footer", "-pady", "0 8"},
  };
  const std::map<std::string, std::string> blocks = blocks_by_description();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.option);
    // Stops here on a missing block, because blocks.at() below would throw.
    ASSERT_TRUE(blocks.count(c.block));
    EXPECT_EQ(pack_option(blocks.at(c.block), c.option), c.expected);
  }
  // Only the output pane takes the height the window gains.
  for (const auto& [description, block] : blocks) {
    SCOPED_TRACE(description);
    EXPECT_EQ(pack_option(block, "-expand"), description == "output frame" ? "1" : "0");
  }
}

TEST_F(WindowLayoutTest, WidgetOptions) {
  struct Case {
    std::string widget;
    const char* option;
    std::string expected;
  };
  // Values are compared as text, so a colour must be spelled the same way: "black" would not match
  // "#000000".
  const Case cases[] = {
      {widget::title_lbl, "-text", "Brelquin for Linux"},
      {widget::title_lbl, "-font", "TkDefaultFont 16 bold"},
      {widget::btn_get, "-text", "Get Formats"},
      {widget::btn_get, "-bg", "#000000"},
      {widget::btn_get, "-fg", "#ffffff"},
      {widget::btn_get, "-activebackground", "#333333"},
      {widget::btn_download, "-text", "Download Selected"},
      {widget::btn_download, "-bg", "#000000"},
      {widget::btn_download, "-fg", "#ffffff"},
      {widget::btn_download, "-activebackground", "#333333"},
      {widget::btn_reset, "-text", "Reset"},
      {widget::btn_reset, "-bg", "#d0e6ff"},
      {widget::btn_reset, "-fg", "#0d47a1"},
      {widget::btn_reset, "-activebackground", "#c2dbff"},
            {widget::btn_update, "-text", "Update yt-dlp"},
      {widget::btn_update, "-bg", "#b2fab4"},
      {widget::btn_update, "-activebackground", "#9ee69e"},
      {widget::footer_lbl, "-fg", "gray"},
      {widget::footer_version, "-fg", "#555555"},
      {widget::footer_version, "-text", "Version/Compatibility: Linux Mint 21/22"},
      {widget::status_lbl, "-fg", "#1565c0"},
      {widget::status_lbl, "-font", "TkDefaultFont 11 bold"},
      {widget::fmt_list, "-height", "10"},
      {widget::fmt_list, "-selectmode", "single"},
      {widget::fmt_list, "-activestyle", "dotbox"},
      {widget::fmt_list, "-exportselection", "0"},
      {widget::log_box, "-width", "130"},
      {widget::log_box, "-height", "10"},
      {widget::log_box, "-wrap", "none"},
      {widget::url_entry, "-width", "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget + " " + c.option);
    EXPECT_EQ(option(c.widget, c.option), c.expected);
  }
}

TEST_F(WindowLayoutTest, BoldButtonFontIsAFreshFontMadeBold) {
  const std::string bold = option(widget::btn_reset, "-font");
  // A named font the window made, not a font description.
  const std::vector<std::string> names = eval_list("font names");
  EXPECT_NE(std::find(names.begin(), names.end(), bold), names.end()) << bold;
  // With no arguments Tk fills in default attributes, which gives a reference on the same display
  // without naming a family or size that varies between machines.
  const std::string fresh = eval("font create");
  EXPECT_EQ(call({"font", "configure", Obj::text(bold), "-weight"}), "bold");
  for (const char* property : {"-family", "-size"}) {
    SCOPED_TRACE(property);
    EXPECT_EQ(call({"font", "configure", Obj::text(bold), property}),
              call({"font", "configure", Obj::text(fresh), property}));
  }
  // Tells the font apart from a bold copy of TkDefaultFont. This needs a system where the two
  // default families differ.
  EXPECT_NE(call({"font", "configure", Obj::text(bold), "-family"}),
            eval("font configure TkDefaultFont -family"));
}

TEST_F(WindowLayoutTest, ChoicesKeepTheirValues) {
  EXPECT_EQ(variable(tk_var::save_dir), "desktop");
  EXPECT_EQ(variable(tk_var::site_mode), "youtube");
  EXPECT_EQ(variable(tk_var::force_english), "0");
  struct Choice {
    const char* widget_class;
    const char* option;
    std::string value;
  };
  // Radio buttons are told apart by their value; the check button is found by the variable it
  // sets.
  const Choice clicks[] = {{"Radiobutton", "-value", "videos"},
                           {"Radiobutton", "-value", "other"},
                           {"Checkbutton", "-variable", tk_var::force_english}};
  for (const Choice& click : clicks) {
    const std::string widget = find_widget(click.widget_class, click.option, click.value);
    // find_widget returns "" when nothing matches, and an empty path cannot be invoked.
    ASSERT_FALSE(widget.empty()) << click.value;
    // "invoke" acts like a click: it selects a radio button and toggles the check button, here
    // from 0 to 1.
    call({Obj::text(widget), "invoke"});
  }
  eval("update");
  EXPECT_EQ(variable(tk_var::save_dir), "videos");
  EXPECT_EQ(variable(tk_var::site_mode), "other");
  EXPECT_EQ(variable(tk_var::force_english), "1");
}

TEST_F(WindowLayoutTest, OnlyTheOutputPaneGrows) {
  const int pane_before = std::stoi(winfo("height", widget::log_box));
  const int list_before = std::stoi(winfo("height", widget::fmt_list));
  // The "update" lets Tk apply the new geometry before any height is read.
  eval("wm geometry . 1200x1000; update");
  EXPECT_EQ(eval("winfo height ."), "1000");
  // The margin of 100 pixels rules out a change by mere rounding, while the list must keep its
  // exact height.
  EXPECT_GT(std::stoi(winfo("height", widget::log_box)), pane_before + 100);
  EXPECT_EQ(std::stoi(winfo("height", widget::fmt_list)), list_before);
}

TEST_F(WindowLayoutTest, SelectingAddressTextKeepsTheListSelection) {
  const Obj list = Obj::text(widget::fmt_list);
  const Obj entry = Obj::text(widget::url_entry);
  tk.call({list, "insert", "end", "18 mp4", "22 mp4", "137 mp4"});
  // Indices start at 0, so this selects "22 mp4".
  tk.call({list, "selection", "set", "1"});
  tk.call({entry, "insert", "0", "https://example.invalid/watch"});
  // Selecting text in an entry can claim the X selection. A list that exported its own selection
  // would then lose it, which "-exportselection 0" prevents.
  tk.call({entry, "selection", "range", "0", "end"});
  eval("update");
  // Shows that the entry really holds a selection; without it the next check would prove nothing.
  EXPECT_EQ(call({entry, "selection", "present"}), "1");
  EXPECT_EQ(call({list, "curselection"}), "1");
}

}  // namespace
}  // namespace brelquin
