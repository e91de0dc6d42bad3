/*
 * Pure arithmetic on screen rectangles and line counts, keeping no state between calls. A
 * DesktopView is narrowed to one monitor and its free area, and the frame is then subtracted to
 * give the window's own size. That height feeds the second half, which trades text lines and then
 * title block steps against it. Both halves settle for a minimum instead of failing when the space
 * is too small.
 */
#include "window/window_fit_rules.h"

#include <algorithm>
#include <cmath>

namespace brelquin {
namespace {

using x11::ScreenArea;

// A title bar and frame borders, when the window manager does not say:
// Mint-Y's title bar with its borders takes about 35 pixels.
constexpr long DECORATIONS = 40;
// Without a published work area, a bottom panel as well: Cinnamon's default
// panel is 40 pixels high.
constexpr long PANEL = 40;

// Rectangles that merely share an edge count as disjoint, so a returned area is at least one pixel
// each way.
std::optional<ScreenArea> overlap(const ScreenArea& a, const ScreenArea& b) {
  const long left = std::max(a.x, b.x);
  const long top = std::max(a.y, b.y);
  const long right = std::min(a.x + a.width, b.x + b.width);
  const long bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return std::nullopt;
  return ScreenArea{left, top, right - left, bottom - top};
}

long scaled(long pixels, double scale) {
  return std::lround(static_cast<double>(pixels) * scale);
}

// The right and bottom edges are exclusive: a point on the border of two adjoining monitors
// belongs to just one.
bool contains(const ScreenArea& area, const x11::Point& point) {
  return point.x >= area.x && point.x < area.x + area.width && point.y >= area.y &&
         point.y < area.y + area.height;
}

}  // namespace

std::optional<ScreenArea> monitor_for(const DesktopView& desktop) {
  if (desktop.pointer)
    for (const x11::Monitor& monitor : desktop.monitors)
      if (contains(monitor.area, *desktop.pointer)) return monitor.area;
  // Also reached when the point lies on no monitor, such as the centre of a window dragged partly
  // off the screen.
  for (const x11::Monitor& monitor : desktop.monitors)
    if (monitor.primary) return monitor.area;
  return std::nullopt;
}

ScreenArea area_for_window(const DesktopView& desktop) {
  ScreenArea area = desktop.screen;
  if (const std::optional<ScreenArea> monitor = monitor_for(desktop))
    area = overlap(area, *monitor).value_or(area);
  if (desktop.work_area) {
    if (const std::optional<ScreenArea> free = overlap(area, *desktop.work_area)) return *free;
  }
  // Also the fallback for a work area that misses the monitor altogether. Since y stays put, the
  // strip is taken off the bottom.
  area.height = std::max(area.height - scaled(PANEL, desktop.scale), 0L);
  return area;
}

WindowSpace space_for_window(const DesktopView& desktop) {
  const ScreenArea area = area_for_window(desktop);
  const long sides = desktop.frame ? desktop.frame->left + desktop.frame->right : 0;
  const long title = desktop.frame ? desktop.frame->top + desktop.frame->bottom
                                   : scaled(DECORATIONS, desktop.scale);
  return {std::max(area.width - sides, 1L), std::max(area.height - title, 1L)};
}

x11::Point place_within(const ScreenArea& area, x11::Point frame_at, WindowSpace outer) {
  // The start edge is applied last, so it wins for an oversized window: at 900, size 300 in 0 to
  // 1024 gives 724, but size 1200 gives -176, then 0.
  const auto along = [](long at, long size, long start, long length) {
    if (at + size > start + length) at = start + length - size;
    return std::max(at, start);
  };
  return {along(frame_at.x, outer.width, area.x, area.width),
          along(frame_at.y, outer.height, area.y, area.height)};
}

long LineBlock::height(long lines) const { return std::max(least, base + lines * per_line); }

long height_with(Lines lines, long fixed, const LineBlocks& blocks) {
  return fixed + blocks.pane.height(lines.pane) + blocks.list.height(lines.list);
}

Lines lines_for_height(long height, long fixed, const LineBlocks& blocks) {
  // Who gives up lines next, and down to how many.
  struct Step {
    long Lines::*widget;
    long floor;
  };
  constexpr Step steps[] = {{&Lines::pane, 3},
                            {&Lines::list, 4},
                            {&Lines::pane, FEWEST_LINES.pane},
                            {&Lines::list, FEWEST_LINES.list}};
  // Counting down from the full lines, not the current ones, lets a window that grew get lines
  // back.
  Lines lines = FULL_LINES;
  for (const Step& step : steps) {
    while (lines.*step.widget > step.floor && height_with(lines, fixed, blocks) > height) {
      Lines fewer = lines;
      --(fewer.*step.widget);
      // At the block's least height, fewer lines gain nothing. With per_line 15, base 10 and least
      // 60, three lines and two both take 60, so three stay and the next step tries the other
      // widget.
      if (height_with(fewer, fixed, blocks) == height_with(lines, fixed, blocks)) break;
      lines = fewer;
    }
  }
  return lines;
}

int title_steps_for(long excess, const std::array<long, TITLE_STEPS>& savings) {
  int steps = 0;
  // With savings 14, 20, 30 and an excess of 25, the sum runs 14, 34 and stops at two steps. A
  // negative excess never enters the loop.
  for (long saved = 0; steps < TITLE_STEPS && saved < excess; ++steps) saved += savings[steps];
  return steps;
}

}  // namespace brelquin
