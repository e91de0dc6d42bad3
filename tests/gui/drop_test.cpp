// Links and text dropped onto the window from another program, over the
// real XDND protocol: a drag source of the tests' own (python3-xlib) drops
// on the window, which the toolkit's extension (tkdnd) serves. On an X
// server of the test's own, so no other test's window lies on top.
#include "support/fake_tool_fixture.h"
#include "support/process_census.h"
#include "support/run_program.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using tk::Obj;

class DropTest : public FakeToolTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }
  void SetUp() override {
    FakeToolTest::SetUp();
    open_window();
    // Drops are set up a moment after start.
    ASSERT_TRUE(pump_until(
        [&] { return !call({"bind", widget::log_box, "<<DropTargetTypes>>"}).empty(); }, 5s));
  }

  // Drops `data` as `type` in the middle of `widget`, serving the window's
  // events while the source runs; what the source reported. `how` are the
  // source's options (its INCR pieces, its silence).
  ProgramResult drop(const std::string& widget, const std::string& type, const std::string& data,
                     const std::vector<std::string>& how = {}) {
    eval("update");
    const Obj path = Obj::text(widget);
    const long x = std::stol(call({"winfo", "rootx", path})) +
                   std::stol(call({"winfo", "width", path})) / 2;
    const long y = std::stol(call({"winfo", "rooty", path})) +
                   std::stol(call({"winfo", "height", path})) / 2;
    const std::string data_file = home->write_file("dropped", data);
    ProgramResult result{-1, {}};
    std::atomic<bool> done = false;
    std::vector<std::string> args = {support_file("xdnd_drop.py"), std::to_string(x),
                                     std::to_string(y), type, data_file};
    args.insert(args.end(), how.begin(), how.end());
    std::thread source([&] {
      result = run_program("/usr/bin/python3", args);
      done = true;
    });
    pump_until([&] { return done.load(); }, 30s);
    source.join();
    eval("update");
    return result;
  }
};

TEST_F(DropTest, ADroppedLinkOrTextReplacesTheAddressAndNothingElseHappens) {
  struct Case {
    const char* name;
    std::string widget;  // where it is dropped
    std::string type;
    std::string data;
    std::string address;  // what the address entry then holds
  };
  const std::string hostile = "watch [exit 3] $env(HOME) {x} \\ ; caf\xC3\xA9 \xF0\x9F\x98\x80"s;
  const Case cases[] = {
      {"a link from the address bar", widget::log_box, "text/uri-list",
       "https://example.com/watch?v=x\r\n", "https://example.com/watch?v=x"},
      {"two links", widget::fmt_list, "text/uri-list",
       "https://a.example/1\r\nhttps://b.example/2\r\n", "https://a.example/1 https://b.example/2"},
      {"UTF-8 text with Tcl's metacharacters", widget::footer_lbl, "text/plain;charset=utf-8",
       hostile, hostile},
      {"plain text onto the address itself", widget::url_entry, "text/plain",
       "see https://example.com/watch?v=y now", "see https://example.com/watch?v=y now"},
      // A link list is split into lines first: a comment line is dropped
      // whole, whatever it holds.
      {"a link list with comment lines", widget::log_box, "text/uri-list",
       "# comment [exit 9]\r\nhttps://a.example/1\r\n#another one\r\nhttps://b.example/2",
       "https://a.example/1 https://b.example/2"},
      // Local files as their paths, escapes undone as UTF-8.
      {"a local file", widget::log_box, "text/uri-list",
       "file:///home/me/caf%C3%A9%20%5Bx%5D.mp4\r\n", "/home/me/caf\xC3\xA9 [x].mp4"},
      // A file manager (Nemo) offers the files it drags as text too, in
      // the link list's form, line end and all: exactly the path arrives.
      {"a file from the file manager", widget::fmt_list, "text/uri-list",
       "file:///home/me/Second%20Clip.mp4\r\n", "/home/me/Second Clip.mp4"},
      {"a file from the file manager, as text", widget::log_box, "text/plain;charset=utf-8",
       "file:///home/me/Second%20Clip.mp4\r\n", "/home/me/Second Clip.mp4"},
      {"a link with its line end, as text", widget::url_entry, "UTF8_STRING",
       "https://example.com/watch?v=z\r\n", "https://example.com/watch?v=z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_address("https://old.example/replaced");
    call({"focus", "-force", widget::btn_update});
    const ProgramResult source = drop(c.widget, c.type, c.data);
    EXPECT_EQ(source.status, 0) << source.output;
    EXPECT_EQ(address(), c.address);
    EXPECT_EQ(call({"focus"}), widget::url_entry);
    // No listing starts by itself.
    EXPECT_EQ(fake->last_args(), std::nullopt);
    EXPECT_EQ(status_text(), "");
  }
  std::cout << "[ memory ] peak memory (VmHWM) of the test process: "
            << peak_memory_kib(::getpid()) / 1024.0 << " MiB" << std::endl;
}

// Some sources hand their data over only while the drag is over an X
// window (wlroots, for a drag from a Wayland program): it was read at the
// drag's first position and fills the address when the drop's own read is
// refused. The drop's own read comes first: a source whose data changed
// on the way gives the data it holds at the drop.
TEST_F(DropTest, TheDataReadAtTheFirstPositionStandsInOnlyWhenTheDropsOwnReadIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> how;
    std::string address;
  };
  const std::string early = "https://example.com/watch?v=early";
  const std::string late = "https://example.com/watch?v=late";
  const Case cases[] = {
      {"refused at the drop", {"--refuse-after-drop"}, late},
      {"refused at the drop, other data before", {"--refuse-after-drop", "--early-data", early},
       early},
      {"data changed before the drop", {"--early-data", early}, late},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    call({widget::url_entry, "delete", "0", "end"});
    const ProgramResult source = drop(widget::log_box, "text/plain", late, c.how);
    EXPECT_EQ(source.status, 0) << source.output;
    EXPECT_EQ(address(), c.address);
    // Asked twice: at the first position, and at the drop.
    std::size_t asked = 0;
    for (std::size_t at = 0; (at = source.output.find("asked as of", at)) != std::string::npos;
         ++at)
      ++asked;
    EXPECT_EQ(asked, 2u) << source.output;
  }
}

// GTK and Qt send a large text in pieces (ICCCM INCR): all of it arrives,
// and nothing of it is left over for the next drop.
TEST_F(DropTest, ALargeDropInPiecesArrivesWholeAndTheNextDropShowsItsOwn) {
  const std::string unit = "caf\xC3\xA9 [exit 3] $x \xF0\x9F\x98\x80 "s;  // 21 bytes
  std::string large;
  while (large.size() + unit.size() <= 600000) large += unit;
  large.append(600000 - large.size(), 'z');
  const ProgramResult source =
      drop(widget::log_box, "text/plain;charset=utf-8", large, {"--incr", "65536"});
  EXPECT_EQ(source.status, 0) << source.output;
  const std::string got = address();
  EXPECT_EQ(got.size(), large.size());
  EXPECT_TRUE(got == large) << "the address differs from the drop";

  const ProgramResult next =
      drop(widget::fmt_list, "text/uri-list", "https://example.com/watch?v=next\r\n");
  EXPECT_EQ(next.status, 0) << next.output;
  const std::string after = address();
  EXPECT_TRUE(after == "https://example.com/watch?v=next") << after.substr(0, 80);
}

// The data is asked for as of the drop's own time: with CurrentTime some
// sources (KDE's Dolphin) serve the previous drag's data.
TEST_F(DropTest, TheDataIsAskedForAsOfTheDropsTime) {
  const ProgramResult source = drop(widget::log_box, "text/uri-list",
                                    "https://example.com/watch?v=t\r\n", {"--drop-time", "123456"});
  EXPECT_EQ(source.status, 0) << source.output;
  EXPECT_NE(source.output.find("asked as of 123456\n"), std::string::npos) << source.output;
  EXPECT_EQ(address(), "https://example.com/watch?v=t");
}

// A source that never hands its data over is given up (after the toolkit's
// five seconds) with one plain line on standard error; the address stays
// and later drops work.
TEST_F(DropTest, ASourceThatStopsAnsweringIsGivenUpWithOneLine) {
  set_address("https://old.example/kept");
  testing::internal::CaptureStderr();
  const ProgramResult source =
      drop(widget::log_box, "text/uri-list", "https://example.com/never\r\n", {"--silent"});
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_EQ(source.status, 1) << source.output;
  EXPECT_TRUE(reported.starts_with("brelquin: ")) << reported;
  EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
  EXPECT_TRUE(reported.ends_with("\n")) << reported;
  EXPECT_EQ(address(), "https://old.example/kept");

  EXPECT_EQ(drop(widget::log_box, "text/uri-list", "https://example.com/after\r\n").status, 0);
  EXPECT_EQ(address(), "https://example.com/after");
}

// Debian's tkdnd is a recommendation, not a dependency: without it the
// window starts, says nothing, takes no drops and lists formats as ever.
class IconifiedAtStartTest : public FakeToolTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }
};

TEST_F(IconifiedAtStartTest, AWindowIconifiedBeforeDropsAreSetUpStaysIconified) {
  open_window();
  // Mapped, but the moment for setting up drops has not come yet: timers
  // wait for the next turn of the event loop.
  eval("update idletasks");
  // With no window manager here, iconifying is unmapping the toplevel.
  const auto xdotool = [](const char* action) {
    return run_program("xdotool", {"search", "--sync", "--class", "Tovaskel", action, "--sync"});
  };
  const ProgramResult unmap = xdotool("windowunmap");
  ASSERT_EQ(unmap.status, 0) << unmap.output;
  ASSERT_TRUE(pump_until([&] { return call({"wm", "state", "."}) == "iconic"; }, 5s));
  ASSERT_TRUE(pump_until([&] { return !eval("package provide tkdnd").empty(); }, 5s));
  // Long enough for a map the drops' set-up would ask for to be seen.
  pump_for(300ms);
  EXPECT_EQ(call({"wm", "state", "."}), "iconic");
  EXPECT_EQ(call({"winfo", "ismapped", "."}), "0");
  // Back on screen, the window takes drops.
  const ProgramResult map = xdotool("windowmap");
  ASSERT_EQ(map.status, 0) << map.output;
  EXPECT_TRUE(pump_until(
      [&] { return !call({"bind", widget::log_box, "<<DropTargetTypes>>"}).empty(); }, 5s));
}

class WithoutDropsTest : public FakeToolTest {};

TEST_F(WithoutDropsTest, WithoutTheExtensionTheWindowWorksAsBefore) {
  // Tcl then finds no tkdnd, as on a system without the package.
  eval("set ::auto_path [lsearch -all -inline -not -exact $::auto_path /usr/lib]");
  ASSERT_NE(eval("catch {package require tkdnd}"), "0");
  testing::internal::CaptureStderr();
  open_window();
  pump_for(500ms);
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_EQ(reported, "");
  EXPECT_EQ(call({"bind", widget::log_box, "<<DropTargetTypes>>"}), "");
  load_formats("https://example.com/watch?v=z",
               "[info] Available formats for z:\nID  EXT\n--------\n18  mp4 640x360\n");
  EXPECT_EQ(list_items(), std::vector<std::string>{"18  mp4 640x360"});
}

}  // namespace
}  // namespace brelquin
