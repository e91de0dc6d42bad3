// Stopping a running job: asked for on the UI thread, carried out with
// signals to the job's child and everything in its process group: SIGINT
// at once (yt-dlp then keeps its partial file and ends), SIGTERM after 3 s
// and SIGKILL after 6 s for whatever still runs. The request sends SIGINT
// itself; the job's thread sends the later signals from its own clock while
// it waits for the child's output and end, so they come whether or not the
// kernel can tell it when the child ended (a pidfd), and no timer or thread
// of its own is needed. Once the child is gone, the job waits a short grace
// for the rest of its output, then no longer, and what is left of the
// group gets SIGKILL at once (see tool_job.h).
#pragma once

#include "process/child_process.h"

#include <chrono>
#include <mutex>
#include <optional>

namespace brelquin {

// When a stop's later steps come, counted from its SIGINT; tests make them
// short.
struct JobStopTiming {
  std::chrono::milliseconds term_after{3000};  // SIGTERM
  std::chrono::milliseconds kill_after{6000};  // SIGKILL
  // After the child is gone, how long its output may still take to end (a
  // descendant outside its group may hold the pipe open for good).
  std::chrono::milliseconds grace{500};
};

class JobStop {
 public:
  using Clock = std::chrono::steady_clock;
  using Timing = JobStopTiming;

  explicit JobStop(Timing timing = {});
  ~JobStop();
  JobStop(const JobStop&) = delete;
  JobStop& operator=(const JobStop&) = delete;

  // Any thread. Asks the job to stop: its child's group gets SIGINT now,
  // or, when no child runs yet, as soon as one is started. Later calls do
  // nothing.
  void request();
  bool requested() const;

  // Job thread: `group` is the job's child, just started.
  void watch(ChildGroup group);

  // Job thread: sends SIGTERM, then SIGKILL, when due. Returns the
  // milliseconds until the next one is due, or -1 when none is (no stop
  // asked for, no child yet, or SIGKILL sent).
  int escalate();

  // Job thread: sends SIGKILL now, unless it went out already; for what
  // is left of the child's group once the child is gone and the job no
  // longer waits for its output.
  void kill_now();

  // True once one of our signals reached the child while it still ran (it
  // had not ended by itself before).
  bool reached_child() const;

  // Polls readable once a stop has been asked for, and stays so. -1 when
  // none could be made: a waiter then looks at requested() now and then.
  int wake_fd() const { return wake_fd_; }

  const Timing& timing() const { return timing_; }

 private:
  enum class Stage { none, interrupted, terminated, killed };
  // Both under mutex_: SIGINT to the child now, and the clock for the
  // later signals started; one signal and the stage it marks.
  void interrupt_locked();
  void send_locked(int signal_number, Stage stage);

  const Timing timing_;
  mutable std::mutex mutex_;
  bool requested_ = false;
  ChildGroup group_;                               // the child, once started
  std::optional<Clock::time_point> interrupted_at_;  // when the child was sent SIGINT
  Stage stage_ = Stage::none;                      // the last signal sent
  bool reached_ = false;
  int wake_fd_ = -1;  // an eventfd, written once by request()
};

}  // namespace brelquin
