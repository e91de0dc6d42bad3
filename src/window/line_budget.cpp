/*
 * Starts from FULL_LINES and takes lines away one at a time, in four steps, until height_with()
 * fits or the floors are reached.
 */
#include "window/line_budget.h"

#include <algorithm>

namespace brelquin {

// With per_line 17, base 4 and least 60, two lines give 38, raised to 60; ten give 174.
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
  Lines lines = FULL_LINES;
  for (const Step& step : steps) {
    while (lines.*step.widget > step.floor && height_with(lines, fixed, blocks) > height) {
      Lines fewer = lines;
      --(fewer.*step.widget);
      // Here `least` sets the height, so the line is kept and the next step goes on.
      if (height_with(fewer, fixed, blocks) == height_with(lines, fixed, blocks)) break;
      lines = fewer;
    }
  }
  return lines;
}

}  // namespace brelquin
