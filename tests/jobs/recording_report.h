// A JobReport that records what a job shows, one text per update, in
// order, for the job tests: no window, no toolkit. It may be read while the
// job runs on another thread, and told to refuse an update.
#pragma once

#include "jobs/job_report.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace brelquin {

class RecordingReport : public JobReport {
 public:
  enum class Then { show, refuse_verdict, close_at_first_batch, refuse_first_line };
  explicit RecordingReport(Then then = Then::show) : then_(then) {}

  bool show_line(const std::string& line) override {
    std::unique_lock lock(mutex_);
    if (then_ == Then::refuse_first_line && !refused_) {
      refused_ = true;
      throw std::runtime_error("the line cannot be shown");
    }
    record(lock, "line " + line);
    return true;
  }
  bool show_batch(OutputBatch batch) override {
    std::unique_lock lock(mutex_);
    if (then_ == Then::close_at_first_batch) return false;
    for (const OutputBatch::Group& group : batch.groups()) {
      for (std::size_t i = 0; i < group.texts.size(); ++i) {
        if (group.kind == OutputBatch::Kind::pane_line) {
          shown_.push_back("pane " + group.texts[i]);
        } else {
          shown_.push_back("row " + group.ids[i] + " | " + group.texts[i]);
          ++rows_;
        }
      }
    }
    if (batch.progress()) shown_.push_back("progress " + std::to_string(*batch.progress()));
    record(lock, {});
    return true;
  }
  bool show_verdict(int rc, const VerdictRule& rule) override {
    std::unique_lock lock(mutex_);
    if (then_ == Then::refuse_verdict) throw std::runtime_error("the verdict cannot be shown");
    const Verdict verdict = rule(rc, rows_);
    record(lock, "verdict " + verdict.text +
                     (verdict.stopped ? " (stopped)" : verdict.success ? " (ok)" : " (failed)"));
    return true;
  }

  // Everything shown so far.
  std::vector<std::string> shown() const {
    const std::lock_guard lock(mutex_);
    return shown_;
  }
  // Waits until what was shown satisfies `done`, at most `timeout`.
  bool wait_until(const std::function<bool(const std::vector<std::string>&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(shown_); });
  }
  // Makes the next update wait until `resume` is called: the job's thread
  // then stands still where a window would keep it waiting.
  void hold_next_update() {
    const std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void resume() {
    const std::lock_guard lock(mutex_);
    hold_ = false;
    changed_.notify_all();
  }

 private:
  // Adds `text` (unless empty), wakes the waiters, and waits while held.
  void record(std::unique_lock<std::mutex>& lock, std::string text) {
    if (!text.empty()) shown_.push_back(std::move(text));
    changed_.notify_all();
    changed_.wait(lock, [&] { return !hold_; });
  }

  Then then_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> shown_;
  std::size_t rows_ = 0;
  bool refused_ = false;
  bool hold_ = false;
};

}  // namespace brelquin
