// The main of every GoogleTest program of the project: the process leaves
// the caller's desktop session before any test runs, then runs its tests.
#include "support/desktop_isolation.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  brelquin::leave_callers_desktop();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
