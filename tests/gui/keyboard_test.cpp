// The keys and clicks a Mint user expects of the window, pressed as a user
// would: key events on the widget that has the keyboard focus, the window
// focused through the X server as a window manager would focus it.
#include "support/fake_tool_fixture.h"
#include "support/listing_text.h"
#include "support/run_program.h"

#include <chrono>
#include <functional>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;

// Three rows give list indices 0 to 2. The last test relies on the second row carrying the id 22.
const std::string LISTING =
    format_listing({"18  mp4   640x360", "22  mp4   1280x720", "137 mp4   1920x1080"});

// Holds the open window and the helpers for pressing keys. Most tests generate key events inside
// Tk with press_key; the test of the freshly opened window sends real ones through xdotool, since
// there the focus itself is in question.
class KeyboardTest : public FakeToolTest {
 protected:
  // Keyboard focus belongs to the whole X server, so on a shared one another window could take it
  // between the focus call and the key.
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }
  void SetUp() override {
    FakeToolTest::SetUp();
    open_window();
    eval("update");
  }

  // Gives `widget` the keyboard, then presses `key` on it.
  void press_key(const std::string& widget, const char* key) {
    // Key events go to the widget with the focus, and -force claims it even when the application
    // does not have it. The update that follows lets the focus change take effect before the key
    // is generated.
    call({"focus", "-force", Obj::text(widget)});
    eval("update");
    call({"event", "generate", Obj::text(widget), key});
    eval("update");
  }

  std::string selected_rows() const { return call({Obj::text(widget::fmt_list), "curselection"}); }

  // A failed ASSERT_EQ leaves only this helper: the calling test is marked failed but carries on.
  void xdotool(const std::vector<std::string>& args) {
    const ProgramResult result = run_program("xdotool", args);
    ASSERT_EQ(result.status, 0) << result.output;
  }
};

TEST_F(KeyboardTest, TheAddressHasTheKeyboardWhenTheWindowOpens) {
  // -lastfor names the widget that will get the keyboard once the window is focused, so this holds
  // before anything has focused the window.
  EXPECT_EQ(call({"focus", "-lastfor", "."}), widget::url_entry);
  // The window manager focuses the new window: Ctrl+V pastes the address.
  call({"clipboard", "clear"});
  call({"clipboard", "append", "https://example.com/watch?v=1"});
  const std::string frame = call({"wm", "frame", "."});
  xdotool({"windowfocus", "--sync", frame});
  EXPECT_TRUE(pump_until([&] { return call({"focus"}) == widget::url_entry; }, 5s))
      << call({"focus"});
  xdotool({"key", "--clearmodifiers", "ctrl+v"});
  EXPECT_TRUE(pump_until([&] { return address() == "https://example.com/watch?v=1"; }, 5s))
      << address();
}

TEST_F(KeyboardTest, EnterInTheAddressGetsFormats) {
  // Return and the keypad's Enter are different keysyms, so a binding for one does not cover the
  // other.
  for (const char* key : {"<Key-Return>", "<Key-KP_Enter>"}) {
    SCOPED_TRACE(key);
    // Without this, last_args could still report the run of the previous key.
    fake->forget_runs();
    set_address("see https://example.com/watch?v=2 now");
    press_key(widget::url_entry, key);
    ASSERT_TRUE(pump_until([&] { return job_finished(); }));
    EXPECT_EQ(fake->last_args(),
              (std::vector<std::string>{"--no-color", "--no-playlist", "-F", "https://example.com/watch?v=2"}));
    // Clears this round's verdict from the status label, so that the next key's wait does not
    // begin with it showing.
    call({Obj::text(widget::status_lbl), "configure", "-text", "", "-fg", COLOR_INFO});
  }
}

TEST_F(KeyboardTest, AfterTheInvalidUrlBoxTheAddressTextIsSelected) {
  stub_message_box();
  set_address("no address here");
  press_key(widget::btn_get, "<Key-space>");  // Tk invokes a button 100 ms after Space
  ASSERT_TRUE(pump_until([&] { return message_box_calls().size() == 1; }, 5s));
  EXPECT_EQ(message_box_calls()[0].at("-title"), "Invalid URL");
  EXPECT_EQ(call({"focus"}), widget::url_entry);
  const Obj entry = Obj::text(widget::url_entry);
  EXPECT_EQ(call({entry, "selection", "present"}), "1");
  EXPECT_EQ(call({entry, "index", "sel.first"}), "0");
  // sel.last is the index just after the selection: "no address here" has 15 characters, 0 to 14.
  EXPECT_EQ(call({entry, "index", "sel.last"}), "15");
}

TEST_F(KeyboardTest, EnterOnAFocusedButtonInvokesIt) {
  struct Case {
    std::string button;
    std::function<bool()> done;
  };
  const Case cases[] = {
      {widget::btn_update,
       [&] { return job_finished() && fake->last_args() == std::vector<std::string>{"-U"}; }},
      {widget::btn_reset, [&] { return address().empty(); }},
      {".options.save.videos", [&] { return tk.get_var(tk_var::save_dir).str() == "videos"; }},
      {".options.force_english", [&] { return tk.get_var(tk_var::force_english).str() == "1"; }},
  };
  for (const char* key : {"<Key-Return>", "<Key-KP_Enter>"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.button + " " + key);
      // Each round starts where the awaited result does not hold yet: runs forgotten, address
      // filled, folder "desktop" rather than "videos", force_english 0 rather than 1. Otherwise a
      // button that ignored the key could pass.
      fake->forget_runs();
      set_address("https://example.com/watch?v=3");
      set_variable(tk_var::save_dir, "desktop");
      set_variable(tk_var::force_english, "0");
      call({Obj::text(widget::status_lbl), "configure", "-text", "", "-fg", COLOR_INFO});
      press_key(c.button, key);
      EXPECT_TRUE(pump_until(c.done, 10s));
    }
  }
}

TEST_F(KeyboardTest, CtrlASelectsAll) {
  const Obj entry = Obj::text(widget::url_entry);
  set_address("https://example.com/watch?v=4");
  // The cursor starts inside the text, so finding it at 29, the length of the address, shows that
  // the key moved it.
  call({entry, "icursor", "3"});
  press_key(widget::url_entry, "<Control-Key-a>");
  EXPECT_EQ(call({entry, "index", "sel.first"}), "0");
  EXPECT_EQ(call({entry, "index", "sel.last"}), "29");
  EXPECT_EQ(call({entry, "index", "insert"}), "29");

  window->_log_append_line("first");
  window->_log_append_line("second");
  press_key(widget::log_box, "<Control-Key-a>");
  EXPECT_EQ(call({Obj::text(widget::log_box), "tag", "ranges", "sel"}), "1.0 3.0");
}

// On X11 Tk inserts the clipboard beside the selection: "Select All" then
// "Paste" doubled the address.
TEST_F(KeyboardTest, PastingReplacesTheSelectedAddress) {
  const Obj entry = Obj::text(widget::url_entry);
  struct Case {
    const char* name;
    std::function<void()> paste;
  };
  const Case cases[] = {
      {"Ctrl+V", [&] { press_key(widget::url_entry, "<Control-Key-v>"); }},
      {"Shift+Insert", [&] { press_key(widget::url_entry, "<Shift-Key-Insert>"); }},
      {"the menu's Paste",
       [&] {
         const Obj menu = Obj::text(std::string(widget::url_entry) + ".ctx_menu");
         // The menu is made by the first right click.
         if (call({"winfo", "exists", menu}) == "0") {
           call({"event", "generate", widget::url_entry, "<Button-3>", "-x", "5", "-y", "5",
                 "-rootx", "50", "-rooty", "50"});
           call({menu, "unpost"});
         }
         // Entries count from 0, so this invokes the third one; reordering the menu means changing
         // the index.
         call({menu, "invoke", "2"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    call({"clipboard", "clear"});
    call({"clipboard", "append", "https://b.example/y"});
    set_address("https://a.example/x");
    call({entry, "selection", "range", "0", "end"});
    c.paste();
    EXPECT_EQ(address(), "https://b.example/y");
    // Without a selection the text goes in at the cursor.
    set_address("ab");
    // A selection left in the entry would be replaced, and this half checks plain insertion: with
    // the cursor at 1, "ab" is split into "a", the pasted text and "b".
    call({entry, "selection", "clear"});
    call({entry, "icursor", "1"});
    c.paste();
    EXPECT_EQ(address(), "ahttps://b.example/yb");
  }
}

TEST_F(KeyboardTest, ListKeysMoveTheSelectionAndTheDownloadTakesIt) {
  load_formats("https://example.com/watch?v=5", LISTING);
  const Obj list = Obj::text(widget::fmt_list);
  struct Case {
    const char* key;
    const char* selected_before;  // "" for none
    const char* selected_after;
  };
  // With nothing selected, Down takes row 0 although that row is already active, rather than
  // stepping to row 1. At either end the arrows stay put, and three rows are few enough for one
  // page key to cross the list.
  const Case cases[] = {
      {"<Key-Down>", "", "0"},      {"<Key-Down>", "0", "1"},      {"<Key-Down>", "2", "2"},
      {"<Key-Up>", "1", "0"},       {"<Key-Up>", "0", "0"},        {"<Key-End>", "0", "2"},
      {"<Key-Home>", "2", "0"},     {"<Key-Next>", "0", "2"},      {"<Key-Prior>", "2", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " from '" + c.selected_before + "'");
    // A listbox keeps its selection and its active row separately, so both are set before each
    // key; otherwise the previous case would decide where the key starts from.
    call({list, "selection", "clear", "0", "end"});
    call({list, "activate", "0"});
    // An empty string means no selection, leaving row 0 active but unselected.
    if (*c.selected_before) {
      call({list, "selection", "set", c.selected_before});
      call({list, "activate", c.selected_before});
    }
    press_key(widget::fmt_list, c.key);
    EXPECT_EQ(selected_rows(), c.selected_after);
  }
  // Moved with the keyboard, downloaded by the button.
  call({list, "selection", "clear", "0", "end"});
  call({list, "selection", "set", "0"});
  press_key(widget::fmt_list, "<Key-Down>");
  set_variable(tk_var::site_mode, "other");
  ASSERT_TRUE(press_and_wait(widget::btn_download));
  const auto args = fake->last_args();
  // last_args may hold nothing, and the size check below guards the index, so both must stop the
  // test before the arguments are read.
  ASSERT_TRUE(args);
  ASSERT_GE(args->size(), 3u);
  // Down moved the selection from row 0 to row 1, "22  mp4   1280x720", so the download must ask
  // for 22 and not 18.
  EXPECT_EQ((*args)[2], "22");
}

}  // namespace
}  // namespace brelquin
