// Reset gives the memory of a flooded output pane back: the program does
// not stay at its peak once the pane is empty.
#include "gui/job_test_support.h"
#include "support/process_census.h"

#include <iostream>

namespace brelquin {
namespace {

// The sanitizers' allocators hold freed memory back on purpose (to catch a
// use after free), so what the system gets back cannot be seen there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool FREED_MEMORY_HELD_BACK = true;
#else
constexpr bool FREED_MEMORY_HELD_BACK = false;
#endif

constexpr long LINES = 200000;

class ResetMemoryTest : public JobTest {};

TEST_F(ResetMemoryTest, ResetAfterAFloodOfLinesGivesTheMemoryBack) {
  // 200,000 lines of 70 characters, each a pane line, as a redraw flood is.
  make_window_running(
      "awk 'BEGIN { for (i = 0; i < " + std::to_string(LINES) +
      "; i++) printf \"\\r[download] %6d of 10.00MiB at 1.00MiB/s ETA 00:05 (frag %6d/999999)\", i, i }'\n");
  eval("update");
  const long at_rest = resident_kib();
  ASSERT_TRUE(run_update());
  eval("update");
  const long peak = resident_kib();
  ASSERT_GE(std::stol(call({widget::log_box, "count", "-lines", "1.0", "end"})), LINES);

  press(widget::btn_reset);
  eval("update");
  const long after_reset = resident_kib();
  EXPECT_EQ(pane_text(), "");
  std::cout << "[ figures  ] resident memory: " << at_rest << " KiB at rest, " << peak
            << " KiB with " << LINES << " pane lines ("
            << (peak - at_rest) * 1024 / LINES << " bytes a line), " << after_reset
            << " KiB after Reset\n";
  if (FREED_MEMORY_HELD_BACK) GTEST_SKIP() << "the sanitizer's allocator keeps freed memory";
  ASSERT_GT(peak - at_rest, 20 * 1024) << "too small a flood to tell";
  // What the pane took, nearly all given back.
  EXPECT_LT(after_reset - at_rest, (peak - at_rest) / 5);
}

}  // namespace
}  // namespace brelquin
