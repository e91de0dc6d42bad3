/*
 * Installs SIG_IGN while saving the old disposition, which the destructor hands back to sigaction;
 * a failed install shows as a gtest failure, not an exception.
 */
#include "support/scoped_signal.h"

#include <gtest/gtest.h>

namespace brelquin {

ScopedIgnoredSignal::ScopedIgnoredSignal(int signal_number) : signal_number_(signal_number) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  EXPECT_EQ(::sigaction(signal_number_, &ignore, &previous_), 0);
}

ScopedIgnoredSignal::~ScopedIgnoredSignal() { ::sigaction(signal_number_, &previous_, nullptr); }

}  // namespace brelquin
