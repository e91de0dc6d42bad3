// The status line and its spinner: the frames, the stop that keeps or
// replaces the text, and one pending tick however starts and stops follow
// each other. The pace is checked against timers of the test's own.
#include "window_fixture.h"

#include <chrono>
#include <functional>

namespace brelquin {
namespace {

using namespace std::chrono_literals;

class StatusLineTest : public WindowTest {
 protected:
  // Spinner ticks counted while a reference chain of 120 ms Tcl timers,
  // each armed again from its own callback as the spinner's are, fires
  // `reference` times. Both share the event loop, so a loaded machine that
  // delays one delays the other alike: the count must match, not a clock.
  long spinner_ticks_during(int reference) {
    eval("set ::reference_ticks 0\n"
         "proc ::reference_tick {} { incr ::reference_ticks; after 120 ::reference_tick }\n"
         "after 120 ::reference_tick");
    const long before = WindowTestAccess::spinner(*window).ticks;
    const bool counted =
        pump_until([&] { return std::stoi(eval("set ::reference_ticks")) >= reference; }, 60s);
    const long ticks = WindowTestAccess::spinner(*window).ticks - before;
    eval("after cancel ::reference_tick");
    EXPECT_TRUE(counted) << "the reference timers stopped";
    return ticks;
  }
};

constexpr const char* BASE = "Fetching formats\u2026";

TEST_F(StatusLineTest, StartShowsTheFirstFrameInBlue) {
  window->_start_spinner(BASE);
  EXPECT_EQ(status_text(), std::string(BASE) + " |");
  EXPECT_EQ(status_color(), "#1565c0");
  EXPECT_TRUE(WindowTestAccess::spinner(*window).running);
}

TEST_F(StatusLineTest, FramesTurnInOrderAboutEvery120Ms) {
  window->_start_spinner(BASE);
  std::vector<std::string> shown{status_text()};
  ASSERT_TRUE(pump_until(
      [&] {
        if (status_text() != shown.back()) shown.push_back(status_text());
        return shown.size() == 9;
      },
      10s));
  const char* marks[] = {"|", "/", "-", "\\"};
  for (std::size_t i = 0; i < shown.size(); ++i)
    EXPECT_EQ(shown[i], std::string(BASE) + " " + marks[i % 4]) << i;

  EXPECT_NEAR(spinner_ticks_during(10), 10, 2);
}

TEST_F(StatusLineTest, StopKeepsOrReplacesTheTextAndNoTickFollows) {
  struct Case {
    std::string final_text;
    const char* color;
    bool keeps_spinner_text;
    const char* expected_color;
  };
  const Case cases[] = {
      {"", "#1565c0", true, "#1565c0"},
      {"Download failed \u2014 see output above.", "#c62828", false, "#c62828"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.final_text);
    window->_start_spinner(BASE);
    pump_for(300ms);
    const std::string spinning = status_text();
    window->_stop_spinner(c.final_text, c.color);
    const std::string expected = c.keeps_spinner_text ? spinning : c.final_text;
    EXPECT_FALSE(WindowTestAccess::spinner(*window).running);
    EXPECT_EQ(status_text(), expected);
    const long index = WindowTestAccess::spinner(*window).ticks;
    pump_for(500ms);
    EXPECT_EQ(status_text(), expected);
    EXPECT_EQ(status_color(), c.expected_color);
    EXPECT_EQ(WindowTestAccess::spinner(*window).ticks, index);
  }
}

// Quick restarts must not leave a second tick chain behind: the mark would
// then turn twice (or more) per interval.
TEST_F(StatusLineTest, RestartsLeaveOnePendingTick) {
  struct Case {
    const char* name;
    std::function<void()> restart;
  };
  const Case cases[] = {
      {"stop, then start at once",
       [&] {
         window->_stop_spinner("");
         window->_start_spinner(BASE);
       }},
      {"stop, then start 30 ms later",
       [&] {
         window->_stop_spinner("");
         pump_for(30ms);
         window->_start_spinner(BASE);
       }},
      {"start while running", [&] { window->_start_spinner(BASE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->_start_spinner(BASE);
    for (int i = 0; i < 6; ++i) {
      pump_for(50ms);
      c.restart();
      EXPECT_EQ(WindowTestAccess::spinner(*window).pending_ticks, 1);
    }
    EXPECT_NEAR(spinner_ticks_during(10), 10, 2);
    EXPECT_EQ(WindowTestAccess::spinner(*window).pending_ticks, 1);
    window->_stop_spinner("");
    EXPECT_EQ(WindowTestAccess::spinner(*window).pending_ticks, 0);
  }
}

}  // namespace
}  // namespace brelquin
