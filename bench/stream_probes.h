// Watches a window while output streams into it, from inside its own event
// loop, the way a user would notice trouble:
//  - latency: a timer asks to run in 100 ms, and asks again when it ran; how
//    late it actually runs is how long any click or key would have waited.
//    Ten such chains, started 10 ms apart, give a sample every 10 ms or so:
//    a run of the program lasts about a second, and a p99 needs samples;
//  - redraws: every 50 ms an idle callback (idle callbacks are where Tk
//    redraws) reads which line is at the bottom of the pane and what the
//    status line says; each change seen counts as the pane (or the spinner)
//    visibly moving on;
//  - screenshots: optionally, three pictures of the screen at a quarter, half
//    and three quarters of the expected pane lines.
#pragma once

#include "tk/interp.h"

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace brelquin::bench {

class StreamProbes {
 public:
  StreamProbes(tk::Interp tk, std::string pane, std::string status);
  ~StreamProbes();
  StreamProbes(const StreamProbes&) = delete;
  StreamProbes& operator=(const StreamProbes&) = delete;

  // Pictures go to `folder` as <prefix>_1.png .. _3.png once the pane holds
  // 1/4, 2/4, 3/4 of `expected_lines`.
  void take_screenshots(std::string folder, std::string prefix, long expected_lines);

  void start();
  void stop();  // also waits for the screenshot programs

  const std::vector<double>& latency_ms() const { return latency_ms_; }
  long view_changes() const { return view_changes_; }
  long status_changes() const { return status_changes_; }
  double seconds() const;
  // The last visible pane line each picture should show, for checking them.
  const std::vector<std::string>& screenshot_notes() const { return notes_; }

 private:
  // One chain of 100 ms timer round trips.
  struct LatencyChain {
    StreamProbes* probes = nullptr;
    Tcl_TimerToken timer = nullptr;
    std::chrono::steady_clock::time_point asked;
  };
  static constexpr int LATENCY_CHAINS = 10;

  static void on_chain_start(ClientData data);
  static void on_latency_timer(ClientData data);
  static void on_sample_timer(ClientData data);
  static void on_sample_idle(ClientData data);
  static void ask(LatencyChain& chain);
  void sample();
  void maybe_screenshot(long pane_lines);

  tk::Interp tk_;
  std::string pane_, status_;
  std::string bottom_index_;  // "@0,<pane height>"
  bool running_ = false;
  bool idle_pending_ = false;
  LatencyChain chains_[LATENCY_CHAINS];
  Tcl_TimerToken sample_timer_ = nullptr;
  std::chrono::steady_clock::time_point started_, stopped_;
  std::vector<double> latency_ms_;
  std::string last_view_, last_status_;
  long view_changes_ = 0, status_changes_ = 0;

  std::string shot_folder_, shot_prefix_;
  long expected_lines_ = 0;
  int shots_taken_ = 0;
  std::vector<pid_t> shot_pids_;
  std::vector<std::string> notes_;
};

}  // namespace brelquin::bench
