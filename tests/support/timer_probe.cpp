/*
 * Keeps one Tcl timer pending at a time: arm stamps the wall clock and the thread's CPU clock, and
 * on_timer folds the time since then into the maxima before arming again. The max readers also
 * look at the pending timer, so a stall shows even before its callback runs. Tcl holds a raw
 * pointer to the probe, which is why the destructor cancels the timer.
 */
#include "support/timer_probe.h"

#include <time.h>

#include <algorithm>

namespace brelquin {

using Clock = std::chrono::steady_clock;

namespace {

// CPU time this thread has used so far.
std::chrono::nanoseconds thread_cpu_time() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

double milliseconds(std::chrono::nanoseconds duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

TimerProbe::TimerProbe(std::chrono::milliseconds interval)
    : interval_(interval), made_at_cpu_(thread_cpu_time()) {
  arm();
}

TimerProbe::~TimerProbe() {
  if (token_) Tcl_DeleteTimerHandler(token_);
}

void TimerProbe::arm() {
  armed_at_ = Clock::now();
  armed_at_cpu_ = thread_cpu_time();
  token_ = Tcl_CreateTimerHandler(static_cast<int>(interval_.count()), on_timer, this);
}

void TimerProbe::on_timer(ClientData data) {
  auto* probe = static_cast<TimerProbe*>(data);
  // The delay includes the interval itself: a 50 ms timer that fires after 80 ms records 80, not
  // 30.
  probe->max_delay_ = std::max(probe->max_delay_, Clock::now() - probe->armed_at_);
  probe->max_busy_ = std::max(probe->max_busy_, thread_cpu_time() - probe->armed_at_cpu_);
  ++probe->fired_;
  probe->arm();
}

double TimerProbe::max_delay_ms() const {
  const Clock::duration pending = token_ ? Clock::now() - armed_at_ : Clock::duration{};
  return milliseconds(std::max(max_delay_, pending));
}

double TimerProbe::max_busy_ms() const {
  const std::chrono::nanoseconds pending =
      token_ ? thread_cpu_time() - armed_at_cpu_ : std::chrono::nanoseconds{};
  return milliseconds(std::max(max_busy_, pending));
}

double TimerProbe::cpu_ms() const { return milliseconds(thread_cpu_time() - made_at_cpu_); }

}  // namespace brelquin
