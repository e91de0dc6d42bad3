#include "support/timer_probe.h"

#include <algorithm>

namespace brelquin {

using Clock = std::chrono::steady_clock;

TimerProbe::TimerProbe(std::chrono::milliseconds interval) : interval_(interval) { arm(); }

TimerProbe::~TimerProbe() {
  if (token_) Tcl_DeleteTimerHandler(token_);
}

void TimerProbe::arm() {
  armed_at_ = Clock::now();
  token_ = Tcl_CreateTimerHandler(static_cast<int>(interval_.count()), on_timer, this);
}

void TimerProbe::on_timer(ClientData data) {
  auto* probe = static_cast<TimerProbe*>(data);
  probe->max_delay_ = std::max(probe->max_delay_, Clock::now() - probe->armed_at_);
  ++probe->fired_;
  probe->arm();
}

double TimerProbe::max_delay_ms() const {
  const Clock::duration pending = token_ ? Clock::now() - armed_at_ : Clock::duration{};
  return std::chrono::duration<double, std::milli>(std::max(max_delay_, pending)).count();
}

}  // namespace brelquin
