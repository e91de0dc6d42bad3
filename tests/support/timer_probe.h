// How promptly the UI thread's event loop fires a timer while work floods
// it: a Tcl timer is armed again and again and each one's actual delay is
// kept. Create, pump and destroy it on the UI thread.
#pragma once

#include <tcl.h>

#include <chrono>

namespace brelquin {

class TimerProbe {
 public:
  explicit TimerProbe(std::chrono::milliseconds interval = std::chrono::milliseconds(50));
  ~TimerProbe();
  TimerProbe(const TimerProbe&) = delete;
  TimerProbe& operator=(const TimerProbe&) = delete;

  // The longest time from arming a timer to its callback, in milliseconds;
  // a timer still pending counts with its age so far.
  double max_delay_ms() const;
  long fired() const { return fired_; }

 private:
  static void on_timer(ClientData data);
  void arm();

  std::chrono::milliseconds interval_;
  Tcl_TimerToken token_ = nullptr;
  std::chrono::steady_clock::time_point armed_at_;
  std::chrono::steady_clock::duration max_delay_{};
  long fired_ = 0;
};

}  // namespace brelquin
