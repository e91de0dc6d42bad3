#include "window/line_budget.h"

#include <algorithm>

namespace brelquin {

long height_with(Lines lines, long fixed, LineHeights per_line) {
  return fixed + lines.pane * per_line.pane + lines.list * per_line.list;
}

Lines lines_for_height(long height, long fixed, LineHeights per_line) {
  Lines lines = FULL_LINES;
  // Who gives up lines next, and down to how many.
  struct Step {
    long Lines::*widget;
    long LineHeights::*line_height;
    long floor;
  };
  constexpr Step steps[] = {{&Lines::pane, &LineHeights::pane, 3},
                            {&Lines::list, &LineHeights::list, 4},
                            {&Lines::pane, &LineHeights::pane, 1},
                            {&Lines::list, &LineHeights::list, 1}};
  long excess = height_with(lines, fixed, per_line) - height;
  for (const Step& step : steps) {
    if (excess <= 0) break;
    const long line = std::max(per_line.*step.line_height, 1L);
    long& count = lines.*step.widget;
    const long given = std::clamp((excess + line - 1) / line, 0L, std::max(count - step.floor, 0L));
    count -= given;
    excess -= given * line;
  }
  return lines;
}

}  // namespace brelquin
