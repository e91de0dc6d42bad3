// How promptly the UI thread's event loop fires a timer while work floods
// it: a Tcl timer is armed again and again and each one's actual delay is
// kept, both in wall-clock time and in the CPU time the thread itself spent
// meanwhile. Create, pump and destroy it on the UI thread.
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
  // The most CPU time the thread spent working between arming a timer and
  // its callback, in milliseconds; a timer still pending counts too. Unlike
  // the delay, it leaves out the time the thread waited for a processor, so
  // a busy machine does not inflate it: it measures how long the program's
  // own work held the event loop.
  double max_busy_ms() const;
  // All the CPU time the thread has spent since the probe was made, in
  // milliseconds.
  double cpu_ms() const;
  long fired() const { return fired_; }

 private:
  static void on_timer(ClientData data);
  void arm();

  std::chrono::milliseconds interval_;
  std::chrono::nanoseconds made_at_cpu_;  // the thread's CPU clock when made
  Tcl_TimerToken token_ = nullptr;
  std::chrono::steady_clock::time_point armed_at_;
  std::chrono::nanoseconds armed_at_cpu_{};  // the thread's CPU clock when armed
  std::chrono::steady_clock::duration max_delay_{};
  std::chrono::nanoseconds max_busy_{};
  long fired_ = 0;
};

}  // namespace brelquin
