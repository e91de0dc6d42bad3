#include "jobs/tool_job.h"

#include "app/child_env.h"
#include "jobs/child_process.h"
#include "jobs/line_reader.h"
#include "window/riri_vido.h"

#include <array>
#include <stdexcept>

namespace brelquin {
namespace {

// The window went away (it was closed): the job just ends.
struct WindowGone {};

// Output that could not be decoded; the child is still running.
struct UndecodableOutput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr std::size_t READ_SIZE = 64 * 1024;  // one full pipe buffer

class JobRun {
 public:
  JobRun(const JobContext& context, ToolJob job) : context_(context), job_(std::move(job)) {
    if (!job_.on_line)
      job_.on_line = [](std::string line, UpdateBatch& batch) { batch.add_pane_line(std::move(line)); };
  }

  void run() {
    try {
      if (job_.first_line) log_line(*job_.first_line);
      int rc = -1;
      try {
        rc = stream_child();
      } catch (const WindowGone&) {
        throw;
      } catch (const std::exception& error) {
        rc = -1;
        log_error_then_verdict(std::string("Error: ") + error.what(), rc);
        return;
      }
      show_verdict(rc);
      drain_and_reap();
    } catch (const WindowGone&) {
      drain_and_reap();
    }
  }

 private:
  // The verdict follows the "Error: " line even when that line could not be
  // shown; the failure to show it is then passed on to be reported.
  void log_error_then_verdict(const std::string& line, int rc) {
    std::exception_ptr failure;
    try {
      log_line(line);
    } catch (const WindowGone&) {
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    show_verdict(rc);
    drain_and_reap();
    if (failure) std::rethrow_exception(failure);
  }

  void on_ui(const std::function<void()>& work) {
    if (!context_.ui->run(work)) throw WindowGone{};
  }

  void log_line(const std::string& line) {
    on_ui([&] { context_.window->_log_append_line(line); });
  }

  int stream_child() {
    child_ = ChildProcess::spawn(context_.yt_dlp, job_.args, clean_subprocess_env());
    LineReader reader(context_.encoding);
    std::vector<std::string> lines;
    std::array<char, READ_SIZE> buffer;
    for (;;) {
      const std::size_t count = child_->read(buffer.data(), buffer.size());
      lines.clear();
      const bool decoded = count ? reader.feed({buffer.data(), count}, lines) : reader.finish(lines);
      hand_over(lines);
      if (!decoded) throw UndecodableOutput(reader.error());
      if (count == 0) break;
    }
    const int rc = child_->wait();
    child_.reset();
    log_line("\n" + exit_status_line(rc));
    return rc;
  }

  // All lines of one read travel as one batch: one wake-up of the UI thread,
  // one widget call per run of pane lines or rows, one scroll.
  void hand_over(std::vector<std::string>& lines) {
    if (lines.empty()) return;
    UpdateBatch batch;
    for (std::string& line : lines) job_.on_line(std::move(line), batch);
    if (batch.empty()) return;
    batch.seal();
    on_ui([&] { context_.window->_apply_batch(batch); });
  }

  void show_verdict(int rc) {
    on_ui([&] {
      const Verdict verdict = job_.verdict(*context_.window, rc);
      context_.window->_stop_spinner(verdict.text, verdict.color);
    });
  }

  // A child we stopped listening to must neither block on a full pipe nor
  // stay a zombie: read its output unseen until it ends, then reap it.
  void drain_and_reap() {
    if (!child_) return;
    try {
      std::array<char, READ_SIZE> buffer;
      while (child_->read(buffer.data(), buffer.size()) > 0) {
      }
    } catch (const std::exception&) {
    }
    child_->wait();
    child_.reset();
  }

  const JobContext& context_;
  ToolJob job_;
  std::optional<ChildProcess> child_;
};

}  // namespace

std::string exit_status_line(int rc) { return "[Exit code: " + std::to_string(rc) + "]"; }

void run_tool_job(const JobContext& context, ToolJob job) { JobRun(context, std::move(job)).run(); }

}  // namespace brelquin
