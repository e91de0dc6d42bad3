#pragma once

#include <signal.h>

namespace brelquin {

// Ignores one signal in this process and puts the previous disposition back
// on destruction.
class ScopedIgnoredSignal {
 public:
  explicit ScopedIgnoredSignal(int signal_number);
  ~ScopedIgnoredSignal();
  ScopedIgnoredSignal(const ScopedIgnoredSignal&) = delete;
  ScopedIgnoredSignal& operator=(const ScopedIgnoredSignal&) = delete;

 private:
  int signal_number_;
  struct sigaction previous_ {};
};

}  // namespace brelquin
