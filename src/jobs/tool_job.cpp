#include "jobs/tool_job.h"

#include "process/child_env.h"
#include "process/child_process.h"
#include "process/line_reader.h"
#include "text/failure_report.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace brelquin {
namespace {

// Nothing can be shown any more (the window closed): the job just ends.
struct ReportGone {};

// Output that could not be decoded; the child is still running.
struct UndecodableOutput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr std::size_t READ_SIZE = 64 * 1024;  // one full pipe buffer
// How often a stop is looked for when it has no descriptor to wake us.
constexpr int STOP_LOOK_MS = 100;
// How often the child's end is looked for where the kernel gives no pidfd.
constexpr int END_LOOK_MS = 50;
// Reads that follow the first one of a batch within this time join it. A
// child that writes a line at a time (a download's progress) then costs the
// window one hand-over, one scroll and one redraw per batch instead of per
// line; the oldest line of a batch waits this long at most, which leaves
// the window the rest of a 16 ms frame to show it. A batch that has reached
// a full pipe's worth of text goes at once, so a flood travels as before.
constexpr std::chrono::milliseconds GATHER_TIME{6};
// While gathering, the job sleeps instead of waking for every line the
// child writes (a waking costs more than the line), and looks at the pipe
// again before a quarter of it (64 KiB) could fill at the pace the child
// has written so far, but not more often than this: a child never waits on
// a full pipe for us. A flood fills that quarter in a fraction of a
// millisecond, so a whole millisecond here held it up on a busy machine
// (a third fewer lines a second on two cores); lines that come slower
// never sleep this little.
constexpr std::chrono::microseconds GATHER_LEAST_SLEEP{100};

// One poll over a few descriptors, each for reading, with a time-out.
class Poll {
 public:
  // Adds `fd` (nothing for -1); its index for ready(), or -1.
  int add(int fd) {
    if (fd < 0) return -1;
    fds_[count_] = {fd, POLLIN, 0};
    return static_cast<int>(count_++);
  }
  // Returns after at most `ms` milliseconds (-1: no limit).
  void within(int ms) {
    if (ms >= 0 && (timeout_ < 0 || ms < timeout_)) timeout_ = ms;
  }
  void run() {
    // A signal's interruption is a wake-up like any other: callers look again.
    if (::poll(fds_.data(), count_, timeout_) < 0 && errno != EINTR)
      throw std::system_error(errno, std::generic_category(), "poll");
  }
  // The descriptor at `index` polled ready (readable, hung up or failed).
  bool ready(int index) const { return index >= 0 && fds_[index].revents != 0; }

 private:
  std::array<pollfd, 3> fds_{};
  nfds_t count_ = 0;
  int timeout_ = -1;
};

int ceil_ms(std::chrono::steady_clock::duration duration) {
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(duration).count());
}

class JobRun {
  using Clock = std::chrono::steady_clock;

 public:
  JobRun(const Tool& tool, ToolJob job, JobReport& report, JobStop& stop)
      : tool_(tool), job_(std::move(job)), report_(report), stop_(stop) {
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
      int rc = -1;
      try {
        if (job_.first_line) show_line(*job_.first_line);
        rc = stream_child();
      } catch (const ReportGone&) {
        throw;
      } catch (const std::exception& error) {
        show_error_then_verdict("Error: " + describe(error));
        return;
      }
      show_verdict(rc, stopped(rc));
    } catch (const ReportGone&) {
    }
  }

 private:
  // The verdict follows the "Error: " line even when that line could not be
  // shown; the failure to show it is then passed on to be reported. A child
  // still running is stopped and reaped before the verdict.
  void show_error_then_verdict(const std::string& line) {
    std::exception_ptr failure;
    try {
      show_line(line);
    } catch (const ReportGone&) {
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    if (stop_after_failure()) show_line(STOPPED_AFTER_FAILURE_LINE);
    show_verdict(-1, false);
    if (failure) std::rethrow_exception(failure);
  }

  // A run that failed while its child still ran (after output it could not
  // decode, say) stops the child as Stop does (a download keeps its partial
  // file), reads its output to the end unseen and reaps it, all within the
  // stop's bound. True when the child itself still ran.
  bool stop_after_failure() noexcept {
    if (!child_) return false;
    const bool was_running = !child_->has_ended();
    stop_.request();
    try {
      std::array<char, READ_SIZE> buffer;
      while (await_output() && child_->read(buffer.data(), buffer.size()) > 0) {
      }
    } catch (const std::exception&) {
    }
    child_->close_output();
    try {
      await_end();
      child_->wait();
      child_.reset();
    } catch (const std::exception&) {
      // Left to drain_and_reap.
    }
    return was_running;
  }

  void show_line(const std::string& line) {
    if (!report_.show_line(line)) throw ReportGone{};
  }

  void show_verdict(int rc, bool was_stopped) {
    const VerdictRule rule = [this, was_stopped](int status, std::size_t listed_rows) {
      return job_verdict(job_, status, listed_rows, was_stopped);
    };
    if (!report_.show_verdict(rc, rule)) throw ReportGone{};
  }

  // The user's stop, not the child's own doing, ended the run.
  bool stopped(int rc) const { return rc != 0 && stop_.reached_child(); }

  int stream_child() {
    child_ = ChildProcess::spawn(tool_.path, job_.args, clean_subprocess_env());
    stop_.watch(child_->group());
    LineReader reader(tool_.encoding);
    std::vector<std::string> lines;
    std::array<char, READ_SIZE> buffer;
    bool ended = false;
    while (!ended) {
      const Clock::time_point waiting_since = Clock::now();
      // Given up on (a stopped child gone, its pipe still held open), the
      // output ends here.
      const bool readable = await_output();
      if (!readable) child_->close_output();
      lines.clear();
      const Clock::time_point hand_over_at = Clock::now() + GATHER_TIME;
      std::size_t gathered = 0;
      bool decoded = true;
      std::size_t count = readable ? child_->read(buffer.data(), buffer.size()) : 0;
      for (;;) {
        decoded = count ? reader.feed({buffer.data(), count}, lines) : reader.finish(lines);
        ended = count == 0;
        gathered += count;
        if (!decoded || ended || gathered >= READ_SIZE ||
            !more_by(hand_over_at, quarter_pipe_time(gathered, waiting_since)))
          break;
        count = child_->read(buffer.data(), buffer.size());
      }
      hand_over(lines, reader.pending());
      if (!decoded) throw UndecodableOutput(reader.error());
    }
    // The output may end before the child does; a stop must still reach it.
    await_end();
    const int rc = child_->wait();
    child_.reset();
    show_line("\n" + exit_status_line(rc));
    if (stopped(rc)) show_line(STOPPED_LINE);
    else if (job_.closing_line)
      if (const std::optional<std::string> line = job_.closing_line(rc)) show_line(*line);
    return rc;
  }

  // How long a quarter of the pipe takes to fill at the pace of `bytes`
  // written since `since`; at least GATHER_LEAST_SLEEP.
  static Clock::duration quarter_pipe_time(std::size_t bytes, Clock::time_point since) {
    const Clock::duration taken = Clock::now() - since;
    const auto quarter = static_cast<Clock::rep>(READ_SIZE / 4);
    const Clock::duration filling = bytes ? taken * quarter / static_cast<Clock::rep>(bytes) : taken;
    return std::max<Clock::duration>(filling, GATHER_LEAST_SLEEP);
  }

  // Whether the child's output has more for us by `deadline`, looked at
  // every `step`: true as soon as it has. A stop ends the gathering at once,
  // so that its signals go out as they fall due.
  bool more_by(Clock::time_point deadline, Clock::duration step) {
    for (;;) {
      if (stop_.requested()) return false;
      pollfd output{child_->output_fd(), POLLIN, 0};
      const int polled = ::poll(&output, 1, 0);
      if (polled < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
      if (polled > 0 && output.revents != 0) return true;
      const Clock::time_point now = Clock::now();
      if (now >= deadline) return false;
      std::this_thread::sleep_for(std::min<Clock::duration>(step, deadline - now));
    }
  }

  // Waits until the output polls ready (readable, ended or failed): true.
  // While a stop runs, its later signals go out as they fall due, and once
  // the child has ended and the stop's grace has passed, the output is
  // given up on (a descendant outside the child's group may hold the pipe
  // open for good): false.
  bool await_output() {
    for (;;) {
      Poll poll;
      const int output = poll.add(child_->output_fd());
      if (stop_.requested()) {
        if (!child_gone_at_ && child_->has_ended()) child_gone_at_ = Clock::now();
        if (child_gone_at_) {
          const auto left = *child_gone_at_ + stop_.timing().grace - Clock::now();
          if (left <= Clock::duration::zero()) {
            // Whatever of the group still holds the pipe ends now; what
            // left the group is out of reach.
            stop_.kill_now();
            return false;
          }
          poll.within(ceil_ms(left));
        } else {
          watch_child_end(poll);
        }
        poll.within(stop_.escalate());
      } else {
        watch_stop(poll);
      }
      poll.run();
      if (poll.ready(output)) return true;
    }
  }

  // Waits until the child has ended, sending a stop's later signals as they
  // fall due, with or without a pidfd.
  void await_end() {
    while (!child_->has_ended()) {
      Poll poll;
      watch_child_end(poll);
      if (stop_.requested())
        poll.within(stop_.escalate());
      else
        watch_stop(poll);
      poll.run();
    }
  }

  // The child's end wakes `poll`: through its pidfd, else by looking again
  // now and then.
  void watch_child_end(Poll& poll) const {
    if (poll.add(child_->exit_fd()) < 0) poll.within(END_LOOK_MS);
  }
  // A stop asked for wakes `poll`: through the stop's descriptor, else by
  // looking again now and then.
  void watch_stop(Poll& poll) const {
    if (poll.add(stop_.wake_fd()) < 0) poll.within(STOP_LOOK_MS);
  }

  // All lines of one gathering travel as one batch: one wake-up of the UI thread,
  // one widget call per run of pane lines or rows, one scroll. The batch
  // carries the latest percentage among them and the line still being
  // written; a percentage alone travels only when it changed.
  void hand_over(std::vector<std::string>& lines, std::string_view pending) {
    OutputBatch batch;
    for (std::string& line : lines) {
      note_percent(line, batch);
      job_.on_line(std::move(line), batch);
    }
    note_percent(pending, batch);
    if (batch.empty() && (!batch.progress() || batch.progress() == shown_progress_)) return;
    if (batch.progress()) shown_progress_ = batch.progress();
    if (!report_.show_batch(std::move(batch))) throw ReportGone{};
  }

  void note_percent(std::string_view line, OutputBatch& batch) const {
    if (!job_.percent || line.empty()) return;
    if (const std::optional<int> percent = job_.percent(line)) batch.set_progress(*percent);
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
  JobStop& stop_;
  std::optional<ChildProcess> child_;  // set while a child may be unreaped
  std::optional<Clock::time_point> child_gone_at_;  // when a stopped child was first seen ended
  std::optional<int> shown_progress_;  // the percentage last handed on
};

}  // namespace

Verdict job_verdict(const ToolJob& job, int rc, std::size_t listed_rows, bool stopped) {
  if (!stopped) return job.verdict(rc, listed_rows);
  Verdict verdict{job.stopped_text, false};
  verdict.stopped = true;
  return verdict;
}

std::string exit_status_line(int rc) { return "[Exit code: " + std::to_string(rc) + "]"; }

void run_tool_job(const Tool& tool, ToolJob job, JobReport& report, JobStop& stop) {
  JobRun(tool, std::move(job), report, stop).run();
}

void run_tool_job(const Tool& tool, ToolJob job, JobReport& report) {
  JobStop nobody_stops;
  run_tool_job(tool, std::move(job), report, nobody_stops);
}

}  // namespace brelquin
