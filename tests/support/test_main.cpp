// The main of every GoogleTest program of the project: the process leaves
// the caller's desktop session and learns where this build put the programs
// the tests start, then runs its tests.
#include "support/desktop_isolation.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  brelquin::leave_callers_desktop();
  // Set here rather than by CTest, so a test program run by hand finds them
  // too.
  ::setenv("BRELQUIN_BINARY", BRELQUIN_BINARY_PATH, 1);
  ::setenv("BRELQUIN_WITH_YT_DLP", BRELQUIN_WITH_YT_DLP_PATH, 1);
  ::setenv("BRELQUIN_SOURCE_DIR", BRELQUIN_SOURCE_PATH, 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
