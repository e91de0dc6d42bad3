// The rules that fit the window to its desktop: which part of the screen it
// may take, and which lines the output pane and the format list give up.
#include "window/window_fit_rules.h"

#include <gtest/gtest.h>

namespace brelquin {
namespace {

using x11::FrameExtents;
using x11::Monitor;
using x11::ScreenArea;

// A 1920x1080 monitor and a 1366x768 laptop beside it, lower edges level.
const Monitor BIG{{0, 0, 1920, 1080}, true};
const Monitor LAPTOP{{1920, 312, 1366, 768}, false};

TEST(WindowSpace, FitsTheMonitorUnderThePointerCutToTheWorkArea) {
  const ScreenArea screen{0, 0, 3286, 1080};
  const ScreenArea panel_at_bottom{0, 0, 3286, 1040};
  const FrameExtents metacity{0, 0, 37, 0};
  struct Case {
    const char* name;
    DesktopView desktop;
    WindowSpace expected;
  };
  const Case cases[] = {
      {"pointer on the laptop", {screen, panel_at_bottom, {BIG, LAPTOP}, {{2500, 600}}, metacity},
       {1366, 1040 - 312 - 37}},
      {"pointer on the big one", {screen, panel_at_bottom, {BIG, LAPTOP}, {{100, 100}}, metacity},
       {1920, 1040 - 37}},
      {"pointer between them: the primary", {screen, panel_at_bottom, {LAPTOP, BIG}, {{2000, 100}},
                                              metacity},
       {1920, 1040 - 37}},
      {"no frame announced: a usual title bar", {screen, panel_at_bottom, {BIG, LAPTOP},
                                                 {{2500, 600}}, std::nullopt},
       {1366, 1040 - 312 - 40}},
      {"frame with borders", {screen, std::nullopt, {}, std::nullopt, FrameExtents{4, 4, 25, 4}},
       {3286 - 8, 1080 - 40 - 29}},
      {"no RandR, no work area: screen less panel", {{0, 0, 1024, 768}, std::nullopt, {},
                                                     std::nullopt, std::nullopt},
       {1024, 768 - 40 - 40}},
      {"work area larger than the screen", {{0, 0, 640, 480}, ScreenArea{0, 0, 100000, 100000},
                                            {}, std::nullopt, std::nullopt},
       {640, 480 - 40}},
      {"work area off the screen: as without one", {{0, 0, 640, 480},
                                                    ScreenArea{5000, 5000, 100, 100}, {},
                                                    std::nullopt, std::nullopt},
       {640, 480 - 40 - 40}},
      {"a screen smaller than the frame", {{0, 0, 100, 30}, std::nullopt, {}, std::nullopt,
                                           std::nullopt},
       {100, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowSpace space = space_for_window(c.desktop);
    EXPECT_EQ(space.width, c.expected.width);
    EXPECT_EQ(space.height, c.expected.height);
  }
}

TEST(LineBudget, ThePaneGivesUpLinesFirstThenTheList) {
  // 400 pixels without the two frames; the pane's frame is 17 pixels a
  // line over 21 (a horizontal scrollbar), the list's 18 a line over 4,
  // never lower than its 45-pixel scrollbar: 21 + 170 + 4 + 180 = 375 more
  // with all lines.
  const long fixed = 400;
  const LineBlocks blocks{{17, 21, 30}, {18, 4, 45}};
  const long full = 775;
  struct Case {
    long height;
    long pane, list;
  };
  const Case cases[] = {
      {2000, 10, 10},                      // room to spare: all lines
      {full, 10, 10},                      // exactly enough
      {full - 1, 9, 10},                   // one pixel short: a pane line
      {full - 7 * 17, 3, 10},              // the pane down to three
      {full - 7 * 17 - 1, 3, 9},           // then the list
      {full - 7 * 17 - 6 * 18, 3, 4},      // the list down to four
      {full - 7 * 17 - 6 * 18 - 1, 2, 4},  // then the pane again
      {400 + 38 + 4 + 4 * 18, 1, 4},       // the pane down to one
      {400 + 38 + 4 + 3 * 18, 1, 3},       // then the list
      {400 + 38 + 45, 1, 2},               // down to two, its scrollbar's height
      {100, 1, 2},                         // the fewest, even where they do not fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const Lines lines = lines_for_height(c.height, fixed, blocks);
    EXPECT_EQ(lines.pane, c.pane);
    EXPECT_EQ(lines.list, c.list);
    if (c.height >= 400 + 38 + 45) {
      EXPECT_LE(height_with(lines, fixed, blocks), c.height);
    }
  }
}

// On a scaled screen the guesses (a panel, a title bar) scale with the
// window; what the window manager says does not.
TEST(WindowSpace, GuessedPanelAndTitleBarFollowTheScale) {
  DesktopView laptop{{0, 0, 2560, 1440}, std::nullopt, {}, std::nullopt, std::nullopt};
  laptop.scale = 2.0;
  EXPECT_EQ(space_for_window(laptop).height, 1440 - 80 - 80);
  laptop.frame = FrameExtents{0, 0, 37, 0};
  laptop.work_area = ScreenArea{0, 0, 2560, 1400};
  EXPECT_EQ(space_for_window(laptop).height, 1400 - 37);
}

// The window's centre stands for the pointer once it is open: the monitor
// it is on, else the primary one.
TEST(WindowSpace, TheMonitorUnderAPoint) {
  DesktopView desktop{{0, 0, 3286, 1080}, std::nullopt, {BIG, LAPTOP}, {{2500, 600}}, std::nullopt};
  EXPECT_EQ(monitor_for(desktop), LAPTOP.area);
  desktop.pointer = x11::Point{5000, 5000};
  EXPECT_EQ(monitor_for(desktop), BIG.area);
  desktop.monitors.clear();
  EXPECT_EQ(monitor_for(desktop), std::nullopt);
}

TEST(TitleBlock, GivesWayStepByStepUntilTheExcessIsMadeUp) {
  // Padding 14, credit line 17, title 26.
  const std::array<long, TITLE_STEPS> savings = {14, 17, 26};
  struct Case {
    long excess;
    int steps;
  };
  const Case cases[] = {{-100, 0}, {0, 0}, {1, 1}, {14, 1}, {15, 2}, {31, 2}, {32, 3}, {57, 3},
                        {500, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.excess);
    EXPECT_EQ(title_steps_for(c.excess, savings), c.steps);
  }
}

}  // namespace
}  // namespace brelquin
