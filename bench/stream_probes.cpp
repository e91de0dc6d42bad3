/*
 * Measures from Tcl timers and idle callbacks how smoothly a Tk window keeps working while it
 * fills. start() reads the baseline view and status, then arms the latency chains and the sampler,
 * which re-arm themselves as long as running_ is set. Each callback first clears its own token or
 * pending flag, so stop() cancels only what is still queued. sample() compares the window with the
 * last values seen and may trigger a picture. stop() also collects the picture processes.
 */
#include "stream_probes.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace brelquin::bench {
namespace {

using tk::Obj;

constexpr int LATENCY_PERIOD_MS = 100;
constexpr int CHAIN_OFFSET_MS = 10;
constexpr int SAMPLE_PERIOD_MS = 50;

// Starts `import` without waiting, so the window keeps running meanwhile.
pid_t start_screenshot(const std::string& path) {
  const char* argv[] = {"import", "-window", "root", path.c_str(), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, "import", nullptr, nullptr, const_cast<char**>(argv), environ);
  // posix_spawnp returns the error number itself instead of setting errno.
  if (rc != 0) {
    std::fprintf(stderr, "bench: cannot start import: error %d\n", rc);
    return -1;
  }
  return pid;
}

}  // namespace

StreamProbes::StreamProbes(tk::Interp tk, std::string pane, std::string status)
    : tk_(tk), pane_(std::move(pane)), status_(std::move(status)) {}

StreamProbes::~StreamProbes() { stop(); }

void StreamProbes::take_screenshots(std::string folder, std::string prefix, long expected_lines) {
  shot_folder_ = std::move(folder);
  shot_prefix_ = std::move(prefix);
  expected_lines_ = expected_lines;
}

void StreamProbes::start() {
  const std::string height = tk_.call({"winfo", "height", Obj::text(pane_)}).str();
  // Tk resolves a pixel position to the nearest character, so a height of 400 gives "@0,400",
  // which lands on the bottom visible line.
  bottom_index_ = "@0," + height;
  // Baselines taken before the first sample, so what is already on show does not count as a
  // change.
  last_view_ = tk_.call({Obj::text(pane_), "index", Obj::text(bottom_index_)}).str();
  last_status_ = tk_.call({Obj::text(status_), "cget", "-text"}).str();
  running_ = true;
  started_ = std::chrono::steady_clock::now();
  for (int i = 0; i < LATENCY_CHAINS; ++i) {
    chains_[i].probes = this;
    // Chain 0 asks at once; chain 3, for example, first asks after 30 ms.
    if (i == 0) ask(chains_[i]);
    else chains_[i].timer = Tcl_CreateTimerHandler(i * CHAIN_OFFSET_MS, on_chain_start, &chains_[i]);
  }
  sample_timer_ = Tcl_CreateTimerHandler(SAMPLE_PERIOD_MS, on_sample_timer, this);
}

// Safe to repeat: a second call, such as the destructor's, finds running_ false and keeps the
// first end time.
void StreamProbes::stop() {
  if (running_) {
    stopped_ = std::chrono::steady_clock::now();
    running_ = false;
  }
  for (LatencyChain& chain : chains_) {
    // Queued handlers hold pointers into this object, so none may outlive it.
    if (chain.timer) Tcl_DeleteTimerHandler(chain.timer);
    chain.timer = nullptr;
  }
  if (sample_timer_) Tcl_DeleteTimerHandler(sample_timer_);
  sample_timer_ = nullptr;
  if (idle_pending_) Tcl_CancelIdleCall(on_sample_idle, this);
  idle_pending_ = false;
  for (const pid_t pid : shot_pids_) {
    int status = 0;
    // A signal can interrupt the wait, which is then retried; any other error ends it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  shot_pids_.clear();
}

double StreamProbes::seconds() const {
  const auto end = running_ ? std::chrono::steady_clock::now() : stopped_;
  return std::chrono::duration<double>(end - started_).count();
}

void StreamProbes::ask(LatencyChain& chain) {
  chain.asked = std::chrono::steady_clock::now();
  chain.timer = Tcl_CreateTimerHandler(LATENCY_PERIOD_MS, on_latency_timer, &chain);
}

void StreamProbes::on_chain_start(ClientData data) {
  auto& chain = *static_cast<LatencyChain*>(data);
  // Tcl has already dropped a timer that fired, so its token must not reach stop().
  chain.timer = nullptr;
  if (chain.probes->running_) ask(chain);
}

void StreamProbes::on_latency_timer(ClientData data) {
  auto& chain = *static_cast<LatencyChain*>(data);
  chain.timer = nullptr;
  const std::chrono::duration<double, std::milli> waited =
      std::chrono::steady_clock::now() - chain.asked;
  // Only the lateness is kept: a wake-up after 137 ms is stored as 37.
  chain.probes->latency_ms_.push_back(waited.count() - LATENCY_PERIOD_MS);
  if (chain.probes->running_) ask(chain);
}

void StreamProbes::on_sample_timer(ClientData data) {
  auto* self = static_cast<StreamProbes*>(data);
  self->sample_timer_ = nullptr;
  if (!self->running_) return;
  // On a busy loop several ticks may pass before an idle moment; they share one queued sample.
  if (!self->idle_pending_) {
    self->idle_pending_ = true;
    Tcl_DoWhenIdle(on_sample_idle, self);
  }
  self->sample_timer_ = Tcl_CreateTimerHandler(SAMPLE_PERIOD_MS, on_sample_timer, self);
}

void StreamProbes::on_sample_idle(ClientData data) {
  auto* self = static_cast<StreamProbes*>(data);
  self->idle_pending_ = false;
  if (self->running_) self->sample();
}

void StreamProbes::sample() {
  const Obj pane = Obj::text(pane_);
  const std::string view = tk_.call({pane, "index", Obj::text(bottom_index_)}).str();
  // Several moves between two samples count once, which caps the rate at about 20 per second.
  if (view != last_view_) ++view_changes_;
  last_view_ = view;
  const std::string status = tk_.call({Obj::text(status_), "cget", "-text"}).str();
  if (status != last_status_) ++status_changes_;
  last_status_ = status;
  if (expected_lines_ > 0) {
    const std::string end = tk_.call({pane, "index", "end"}).str();
    // Tk keeps a final newline of its own, so 999 newline-ended lines put "end" at 1001.0; strtol
    // stops at the dot and 1001 - 2 gives 999.
    maybe_screenshot(std::strtol(end.c_str(), nullptr, 10) - 2);
  }
}

void StreamProbes::maybe_screenshot(long pane_lines) {
  // With 200000 expected lines the thresholds are 50000, 100000 and 150000.
  if (shots_taken_ >= 3 || pane_lines < expected_lines_ * (shots_taken_ + 1) / 4) return;
  ++shots_taken_;
  const std::string path =
      shot_folder_ + "/" + shot_prefix_ + "_" + std::to_string(shots_taken_) + ".png";
  const pid_t pid = start_screenshot(path);
  if (pid > 0) shot_pids_.push_back(pid);
  // The picture should show the newest line at the bottom of the pane, or
  // one a little later: import grabs the screen a moment after this.
  const std::string newest = tk_.call({Obj::text(pane_), "get", "end-2l linestart", "end-2l lineend"}).str();
  notes_.push_back(path + " taken at pane line " + std::to_string(pane_lines) +
                   ", newest line then: " + newest);
}

}  // namespace brelquin::bench
