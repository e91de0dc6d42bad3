// Every control reachable by keyboard and showing that it has the keyboard:
// the first arrow key in a fresh format list, the Tab order all the way
// round (no scrollbar in it), Tab in the output pane, and focus rings that
// stand out against everything around them. Real key presses through the
// X server (xdotool), on a server of the test's own.
#include "support/fake_tool_fixture.h"
#include "support/listing_text.h"
#include "support/run_program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;

const std::string LISTING = format_listing(
    {"18  mp4   640x360", "22  mp4   1280x720", "137 mp4   1920x1080", "140 m4a   audio only"});

class KeyboardReachTest : public FakeToolTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }
  void SetUp() override {
    FakeToolTest::SetUp();
    open_window();
    fake->set_output(LISTING);
    eval("update");
    // The window manager's part: the keyboard goes to the window.
    const std::string wrapper = run_program("xdotool", {"search", "--class", "Tovaskel"}).output;
    xdotool({"windowfocus", "--sync", wrapper.substr(0, wrapper.find('\n'))});
    ASSERT_TRUE(pump_until([&] { return focus() == widget::url_entry; }, 5s)) << focus();
  }

  void xdotool(const std::vector<std::string>& args) {
    const ProgramResult result = run_program("xdotool", args);
    ASSERT_EQ(result.status, 0) << result.output;
  }

  std::string focus() const { return call({"focus"}); }

  // Presses `keys` ("Tab", "ctrl+v") and waits until `done` holds.
  bool press_keys(const std::string& keys, const std::function<bool()>& done) {
    xdotool({"key", "--clearmodifiers", keys});
    return pump_until(done, 5s);
  }

  // Presses `keys` and waits for the keyboard to move off the widget that
  // has it; returns where it went.
  std::string move_focus(const std::string& keys) {
    const std::string from = focus();
    press_keys(keys, [&] { return focus() != from; });
    return focus();
  }

  // Tab (Ctrl+Tab out of the pane) until `widget` has the keyboard.
  bool tab_to(const std::string& widget) {
    for (int presses = 0; presses < 20 && focus() != widget; ++presses)
      move_focus(focus() == widget::log_box ? "ctrl+Tab" : "Tab");
    return focus() == widget;
  }

  std::string selected_rows() const { return call({Obj::text(widget::fmt_list), "curselection"}); }

  // Ctrl+V and Enter in the address, as a user lists the formats.
  void list_formats_by_keys() {
    call({"clipboard", "clear"});
    call({"clipboard", "append", "https://example.com/watch?v=1"});
    ASSERT_TRUE(tab_to(widget::url_entry));
    ASSERT_TRUE(press_keys("ctrl+v", [&] { return address() == "https://example.com/watch?v=1"; }));
    ASSERT_TRUE(press_keys("Return", [&] { return job_finished() && list_items().size() == 4; }));
  }
};

TEST_F(KeyboardReachTest, TheFirstArrowInAFreshListStartsAtItsEnds) {
  list_formats_by_keys();
  ASSERT_TRUE(tab_to(widget::fmt_list));
  ASSERT_EQ(selected_rows(), "");
  // A listing leaves the dotted row on the last row; Down starts at the top.
  EXPECT_TRUE(press_keys("Down", [&] { return !selected_rows().empty(); }));
  EXPECT_EQ(selected_rows(), "0");
  EXPECT_TRUE(press_keys("Down", [&] { return selected_rows() == "1"; }));

  // Reset by keyboard, then a new listing: Up starts at the bottom.
  ASSERT_TRUE(tab_to(widget::btn_reset));
  ASSERT_TRUE(press_keys("Return", [&] { return list_items().empty() && address().empty(); }));
  list_formats_by_keys();
  ASSERT_TRUE(tab_to(widget::fmt_list));
  ASSERT_EQ(selected_rows(), "");
  EXPECT_TRUE(press_keys("Up", [&] { return !selected_rows().empty(); }));
  EXPECT_EQ(selected_rows(), "3");

  // Home, End and the page keys are as they were.
  EXPECT_TRUE(press_keys("Home", [&] { return selected_rows() == "0"; }));
  EXPECT_TRUE(press_keys("End", [&] { return selected_rows() == "3"; }));
  EXPECT_TRUE(press_keys("Prior", [&] { return selected_rows() == "0"; }));
}

TEST_F(KeyboardReachTest, TabGoesRoundEveryControlAndNoScrollbar) {
  const std::vector<std::string> stops(std::begin(widget::tab_stops), std::end(widget::tab_stops));
  std::vector<std::string> forward = {focus()};
  for (std::size_t i = 0; i < stops.size(); ++i)
    forward.push_back(move_focus(focus() == widget::log_box ? "ctrl+Tab" : "Tab"));
  std::vector<std::string> expected = stops;
  expected.push_back(stops.front());
  EXPECT_EQ(forward, expected);

  std::vector<std::string> backward = {focus()};
  for (std::size_t i = 0; i < stops.size(); ++i) backward.push_back(move_focus("shift+Tab"));
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(backward, expected);

  for (const std::string& stop : forward) EXPECT_NE(call({"winfo", "class", Obj::text(stop)}), "Scrollbar");
}

// The pane is editable: Tab is a character there, as in GTK's text views,
// and Ctrl+Tab and Ctrl+Shift+Tab lead out of it.
TEST_F(KeyboardReachTest, TabInThePaneIsACharacterAndCtrlTabLeavesIt) {
  ASSERT_TRUE(tab_to(widget::log_box));
  EXPECT_TRUE(press_keys("Tab", [&] { return pane_text().find('\t') != std::string::npos; }));
  EXPECT_EQ(focus(), widget::log_box);
  EXPECT_EQ(move_focus("ctrl+Tab"), widget::url_entry);
  ASSERT_TRUE(tab_to(widget::log_box));
  EXPECT_EQ(move_focus("ctrl+shift+Tab"), widget::btn_update);
}

// WCAG 2.x relative luminance and contrast ratio of Tk colours.
double luminance(const std::vector<long>& rgb) {
  const auto linear = [](long channel) {
    const double c = static_cast<double>(channel) / 65535.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

double contrast(const std::vector<long>& a, const std::vector<long>& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The focus ring of every Tab stop, against the control's own fill, the
// window around it and the ring's unfocused colour: at least 3:1 each. At
// rest the ring's place shows the window's colour, so the window looks as
// before; focused, the screen shows the ring's colour there, all its width
// (three pixels around the black buttons, where one is easy to miss).
TEST_F(KeyboardReachTest, EveryFocusRingStandsOutAgainstWhatSurroundsIt) {
  const auto rgb = [&](const std::string& color) {
    std::vector<long> channels;
    for (const std::string& c : eval_list("winfo rgb . {" + color + "}")) channels.push_back(std::stol(c));
    return channels;
  };
  const auto option_of = [&](const std::string& widget, const char* name) {
    return call({Obj::text(widget), "cget", name});
  };
  const auto screen_pixel = [&](long x, long y) {
    const ProgramResult shot = run_program(
        "import", {"-window", "root", "-crop", "1x1+" + std::to_string(x) + "+" + std::to_string(y),
                   "-depth", "8", "txt:-"});
    const std::size_t hash = shot.output.find('#', shot.output.find('\n'));
    return hash == std::string::npos ? std::string() : shot.output.substr(hash, 7);
  };
  std::printf("%-32s %8s %8s %8s %8s\n", "focus ring of", "fill", "around", "at rest", "width");
  for (const char* stop : widget::tab_stops) {
    SCOPED_TRACE(stop);
    const std::string ring = option_of(stop, "-highlightcolor");
    const std::string fill = option_of(stop, "-background");
    const std::string around = option_of(call({"winfo", "parent", stop}), "-background");
    const std::string at_rest = option_of(stop, "-highlightbackground");
    const long thickness = std::stol(option_of(stop, "-highlightthickness"));
    std::printf("%-32s %8.2f %8.2f %8.2f %8ld\n", stop, contrast(rgb(ring), rgb(fill)),
                contrast(rgb(ring), rgb(around)), contrast(rgb(ring), rgb(at_rest)), thickness);
    EXPECT_GE(contrast(rgb(ring), rgb(fill)), 3.0);
    EXPECT_GE(contrast(rgb(ring), rgb(around)), 3.0);
    EXPECT_GE(contrast(rgb(ring), rgb(at_rest)), 3.0);
    EXPECT_GE(thickness, rgb(fill) == rgb("#000000") ? 3 : 1);
    EXPECT_EQ(rgb(at_rest), rgb(around));
    // Drawn: the ring is the widget's outermost pixels. Each look at the
    // screen takes a while: Tk draws everything pending before it.
    ASSERT_TRUE(tab_to(stop));
    const long x = std::stol(call({"winfo", "rootx", stop}));
    const long y = std::stol(call({"winfo", "rooty", stop}));
    std::string pixel;
    EXPECT_TRUE(pump_until([&] {
      eval("update");
      pixel = screen_pixel(x, y);
      return !pixel.empty() && rgb(pixel) == rgb(ring);
    }, 5s)) << "the screen shows " << pixel << " where the ring " << ring << " belongs";
    // Its innermost pixel, on the diagonal.
    const std::string inner = screen_pixel(x + thickness - 1, y + thickness - 1);
    EXPECT_TRUE(!inner.empty() && rgb(inner) == rgb(ring))
        << "the screen shows " << inner << " on the ring's inner edge";
  }
}

}  // namespace
}  // namespace brelquin
