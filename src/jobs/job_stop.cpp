/*
 * Carries a stop request to the job's child as a series of ever harder signals. The state is kept
 * under one mutex, so request() and watch() may come in either order: whichever is second sends
 * SIGINT. That moment starts the clock by which escalate() times the rest.
 */
#include "jobs/job_stop.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace brelquin {

JobStop::JobStop(Timing timing)
    : timing_(timing), wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

JobStop::~JobStop() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void JobStop::request() {
  const std::lock_guard lock(mutex_);
  if (requested_) return;
  requested_ = true;
  if (group_.has_child()) interrupt_locked();
  if (wake_fd_ >= 0) {
    const std::uint64_t one = 1;
    // Nonblocking: the counter cannot overflow from one write.
    [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
  }
}

bool JobStop::requested() const {
  const std::lock_guard lock(mutex_);
  return requested_;
}

void JobStop::watch(ChildGroup group) {
  const std::lock_guard lock(mutex_);
  group_ = std::move(group);
  if (requested_) interrupt_locked();
}

int JobStop::escalate() {
  const std::lock_guard lock(mutex_);
  if (!interrupted_at_ || stage_ == Stage::killed) return -1;
  const auto elapsed = Clock::now() - *interrupted_at_;
  // Tested before SIGTERM, so a call that comes late for both goes straight to SIGKILL.
  if (elapsed >= timing_.kill_after) {
    send_locked(SIGKILL, Stage::killed);
    return -1;
  }
  if (elapsed >= timing_.term_after && stage_ == Stage::interrupted)
    send_locked(SIGTERM, Stage::terminated);
  // Uses the stage as just updated: by default, a call at 1000 ms returns 2000; one at 3200 ms
  // sends SIGTERM and returns 2800.
  const auto next =
      (stage_ == Stage::interrupted ? timing_.term_after : timing_.kill_after) - elapsed;
  // Rounded up, so the wake-up never comes a moment too early.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next).count());
}

void JobStop::kill_now() {
  const std::lock_guard lock(mutex_);
  // Without an earlier SIGINT this sends nothing.
  if (interrupted_at_ && stage_ != Stage::killed) send_locked(SIGKILL, Stage::killed);
}

bool JobStop::reached_child() const {
  const std::lock_guard lock(mutex_);
  return reached_;
}

void JobStop::interrupt_locked() {
  interrupted_at_ = Clock::now();
  send_locked(SIGINT, Stage::interrupted);
}

void JobStop::send_locked(int signal_number, Stage stage) {
  if (group_.signal(signal_number)) reached_ = true;
  // Moves on even when the signal failed, so no step is repeated.
  stage_ = stage;
}

}  // namespace brelquin
