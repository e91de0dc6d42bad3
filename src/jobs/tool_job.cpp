#include "jobs/tool_job.h"

#include "process/child_env.h"
#include "process/child_process.h"
#include "process/line_reader.h"
#include "text/failure_report.h"

#include <array>
#include <stdexcept>

namespace brelquin {
namespace {

// Nothing can be shown any more (the window closed): the job just ends.
struct ReportGone {};

// Output that could not be decoded; the child is still running.
struct UndecodableOutput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr std::size_t READ_SIZE = 64 * 1024;  // one full pipe buffer

class JobRun {
 public:
  JobRun(const Tool& tool, ToolJob job, JobReport& report)
      : tool_(tool), job_(std::move(job)), report_(report) {
    if (!job_.on_line)
      job_.on_line = [](std::string line, OutputBatch& batch) { batch.add_pane_line(std::move(line)); };
  }
  JobRun(const JobRun&) = delete;
  JobRun& operator=(const JobRun&) = delete;

  // Whatever left run(), a failure to show an update included, the child
  // must not stay blocked on a full pipe nor become a zombie.
  ~JobRun() { drain_and_reap(); }

  void run() {
    try {
      if (job_.first_line) show_line(*job_.first_line);
      int rc = -1;
      try {
        rc = stream_child();
      } catch (const ReportGone&) {
        throw;
      } catch (const std::exception& error) {
        show_error_then_verdict("Error: " + describe(error));
        return;
      }
      show_verdict(rc);
    } catch (const ReportGone&) {
    }
  }

 private:
  // The verdict follows the "Error: " line even when that line could not be
  // shown; the failure to show it is then passed on to be reported.
  void show_error_then_verdict(const std::string& line) {
    std::exception_ptr failure;
    try {
      show_line(line);
    } catch (const ReportGone&) {
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    show_verdict(-1);
    if (failure) std::rethrow_exception(failure);
  }

  void show_line(const std::string& line) {
    if (!report_.show_line(line)) throw ReportGone{};
  }

  void show_verdict(int rc) {
    if (!report_.show_verdict(rc, job_.verdict)) throw ReportGone{};
  }

  int stream_child() {
    child_ = ChildProcess::spawn(tool_.path, job_.args, clean_subprocess_env());
    LineReader reader(tool_.encoding);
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
    show_line("\n" + exit_status_line(rc));
    return rc;
  }

  // All lines of one read travel as one batch: one wake-up of the UI thread,
  // one widget call per run of pane lines or rows, one scroll.
  void hand_over(std::vector<std::string>& lines) {
    if (lines.empty()) return;
    OutputBatch batch;
    for (std::string& line : lines) job_.on_line(std::move(line), batch);
    if (batch.empty()) return;
    if (!report_.show_batch(std::move(batch))) throw ReportGone{};
  }

  // Reads the output of a child we stopped listening to until it ends, then
  // reaps it. Blocks as long as the child keeps its output open.
  void drain_and_reap() noexcept {
    if (!child_) return;
    try {
      std::array<char, READ_SIZE> buffer;
      while (child_->read(buffer.data(), buffer.size()) > 0) {
      }
    } catch (const std::exception&) {
    }
    try {
      child_->wait();
    } catch (const std::exception&) {
    }
    child_.reset();
  }

  const Tool& tool_;
  ToolJob job_;
  JobReport& report_;
  std::optional<ChildProcess> child_;  // set while a child may be unreaped
};

}  // namespace

std::string exit_status_line(int rc) { return "[Exit code: " + std::to_string(rc) + "]"; }

void run_tool_job(const Tool& tool, ToolJob job, JobReport& report) {
  JobRun(tool, std::move(job), report).run();
}

}  // namespace brelquin
