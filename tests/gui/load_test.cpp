// Heavy output and many jobs at once. The window must take everything in
// order and stay responsive meanwhile: a 50 ms Tcl timer armed again and
// again from the test must keep firing, none of them held up by more than
// half of the UI thread's work over the run. After the jobs, no zombie,
// descriptor or thread may be left behind. Each test prints its figures
// (duration, worst timer delay and the work within it, timers fired).
#include "support/process_census.h"
#include "support/shell_words.h"
#include "support/timer_probe.h"
#include "support/tk_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <system_error>

namespace brelquin {
namespace {

using tk::Obj;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Responsiveness is a property of the optimised program: a sanitizer build
// (BRELQUIN_SANITIZED set by scripts/sanitize.sh) runs several times slower,
// so there the load runs check completeness and order only.
const bool CHECK_RESPONSIVENESS = !std::getenv("BRELQUIN_SANITIZED");

// The most CPU time the UI thread may spend between arming a probe timer
// and its callback, as a share of all it spent over the run. CPU time, not
// the delay on the clock: on a busy machine the thread also waits for a
// processor, which says nothing about the window. And a share of the same
// run's work, not a fixed time: while the thread waits, the jobs pile up
// more lines for its next turn. A window that takes in a stream all at
// once works through nearly all of it before the timer's turn.
constexpr double MAX_BUSY_SHARE = 0.5;
// Enough probe timers for the worst delay to say something.
constexpr long MIN_TIMERS_FIRED = 5;

class LoadTest : public TkTest {
 protected:
  // Pumps events and checks `done` only every `period`, for predicates that
  // read the whole pane and would otherwise slow the loop they measure.
  bool pump_until_every(const std::function<bool()>& done, std::chrono::milliseconds period,
                        std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      pump_for(period);
    }
    return true;
  }

  // Maps the window and lets it settle: the first mapping creates every X
  // window and input context, round trips that do not belong in a figure
  // about streaming (a user's window is up long before any job).
  void settle() { call({"update"}); }

  long pane_line_count() const {
    return std::stol(call({Obj::text(widget::log_box), "count", "-lines", "1.0", "end-1c"}));
  }
  std::string pane_line(long line) const {
    const std::string index = std::to_string(line);
    return call({Obj::text(widget::log_box), "get", Obj::text(index + ".0"),
                 Obj::text(index + ".end")});
  }

  // Prints the figures of a run that took `took` while `probe` watched, and
  // checks the window stayed responsive throughout.
  static void report_and_check(const std::string& what, Clock::duration took,
                               const TimerProbe& probe) {
    const double seconds = std::chrono::duration<double>(took).count();
    std::cout << "[ figures  ] " << what << ": " << seconds << " s, worst 50 ms timer delay "
              << probe.max_delay_ms() << " ms (" << probe.max_busy_ms()
              << " ms of it working, of " << probe.cpu_ms() << " ms in all) over "
              << probe.fired() << " timers\n";
    ::testing::Test::RecordProperty("seconds", std::to_string(seconds));
    ::testing::Test::RecordProperty("max_timer_delay_ms", std::to_string(probe.max_delay_ms()));
    ::testing::Test::RecordProperty("max_timer_busy_ms", std::to_string(probe.max_busy_ms()));
    if (!CHECK_RESPONSIVENESS) return;
    EXPECT_GE(probe.fired(), MIN_TIMERS_FIRED) << what << ": the run was too short to measure";
    EXPECT_LT(probe.max_busy_ms(), MAX_BUSY_SHARE * probe.cpu_ms()) << what;
  }

  // Presses `button` on the settled window and waits up to `limit` for the
  // verdict while a timer probe watches the event loop, then reports and
  // checks the figures as `what`. False if no verdict came.
  bool press_and_watch(const std::string& button, const std::string& what,
                       std::chrono::seconds limit) {
    settle();
    TimerProbe probe;
    const auto started = Clock::now();
    press(button);
    if (!pump_until([&] { return job_finished(); }, limit)) return false;
    report_and_check(what, Clock::now() - started, probe);
    return true;
  }
};

// The lines of `text` ("a\nb\n" gives a, b), checked one by one against
// 1, 2, 3, ... up to `count`; returns the first mismatch, if any.
std::optional<std::string> first_out_of_order(const std::string& text, long count) {
  std::size_t start = 0;
  for (long expected = 1; expected <= count; ++expected) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return "text ends before line " + std::to_string(expected);
    const std::string_view line(text.data() + start, end - start);
    if (line != std::to_string(expected))
      return "line " + std::to_string(expected) + " reads '" + std::string(line) + "'";
    start = end + 1;
  }
  return std::nullopt;
}

TEST_F(LoadTest, SlowMillionLinesArriveInOrderWhileTheWindowStaysResponsive) {
  constexpr long LINES = 1'000'000;
  make_window_with_fake("seq 1 " + std::to_string(LINES) + "\n");
  ASSERT_TRUE(press_and_watch(widget::btn_update, "1,000,000 lines", 120s))
      << "no verdict after 120 s";
  EXPECT_EQ(status_text(), "yt-dlp update complete.");
  EXPECT_EQ(status_color(), COLOR_OK);
  ASSERT_EQ(pane_line_count(), LINES + 2);
  for (const long line : {1L, 2L, 65'536L, 499'999L, 999'999L, LINES})
    EXPECT_EQ(pane_line(line), std::to_string(line));
  EXPECT_EQ(pane_line(LINES + 1), "");
  EXPECT_EQ(pane_line(LINES + 2), "[Exit code: 0]");
  EXPECT_EQ(first_out_of_order(pane_text(), LINES), std::nullopt);
}

// yt-dlp prints its table at once; the window takes in 20,000 rows faster
// than a probe timer fires. The fake prints them in bursts of 1,000 with a
// short pause between, so the probe watches the list filling, ever longer.
TEST_F(LoadTest, SlowTwentyThousandFormatRowsFillTheListWhileTheWindowStaysResponsive) {
  constexpr int ROWS = 20'000, BURST = 1'000;
  home = std::make_unique<TempDir>();
  home->write_file("listing/part000", "[info] Available formats for abc:\n"
                                      "ID     EXT  RESOLUTION | FILESIZE\n"
                                      "-----------------------------------\n");
  Lines rows;
  std::string burst;
  for (int i = 1; i <= ROWS; ++i) {
    rows.push_back("f" + std::to_string(i) + "    mp4  1280x720   | " + std::to_string(i) + "KiB");
    burst += rows.back() + "\n";
    if (i % BURST == 0) {
      home->write_file("listing/part" + std::to_string(1000 + i / BURST).substr(1), burst);
      burst.clear();
    }
  }
  const std::string parts = home->file("listing");
  make_window(constants_for(
      home->path(), home->write_script("bin/yt-dlp", "for part in " + sh_quote(parts) +
                                                         "/part*; do cat \"$part\"; sleep 0.05; done\n")));
  call({Obj::text(widget::url_entry), "insert", "0", "https://example.com/watch?v=abc"});
  ASSERT_TRUE(press_and_watch(widget::btn_get, "20,000 format rows", 60s))
      << "no verdict after 60 s";

  EXPECT_EQ(status_text(), "Formats loaded \u2014 20000 option(s) found.");
  EXPECT_EQ(status_color(), COLOR_OK);
  EXPECT_EQ(list_items(), rows);
  ASSERT_EQ(WindowTestAccess::format_rows(*window).size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(WindowTestAccess::format_rows(*window)[i].line, rows[i]) << "row " << i;
    ASSERT_EQ(WindowTestAccess::format_rows(*window)[i].fmt_id, "f" + std::to_string(i + 1))
        << "row " << i;
  }
}

// A job writing one line without end (as `tr '\0' a < /dev/zero` does)
// reaches the pane in pieces of 64 KiB as it comes: the program holds no
// more of the line than the pane shows, and the window answers throughout.
// Once 48 pieces (3 MiB) have arrived, or the program has grown by 512 MiB
// (as it did when the line was kept whole until its end), the test stops
// the job with Stop. Prints the peak memory.
TEST_F(LoadTest, SlowALineWithoutEndComesInPiecesWhileMemoryStaysBounded) {
  constexpr long PIECES = 48, PIECE = 64 * 1024;
  constexpr long GROWTH_LIMIT_KIB = 512 * 1024;
  make_window_with_fake("exec tr '\\0' a < /dev/zero\n");
  settle();
  const long before_kib = resident_kib();
  TimerProbe probe;
  const auto started = Clock::now();
  press(widget::btn_update);
  long grown_kib = 0;
  ASSERT_TRUE(pump_until_every(
      [&] {
        grown_kib = std::max(grown_kib, resident_kib() - before_kib);
        return pane_line_count() >= PIECES || grown_kib > GROWTH_LIMIT_KIB;
      },
      50ms, 120s))
      << pane_line_count() << " lines after 120 s";
  const auto took = Clock::now() - started;
  const long lines_seen = pane_line_count();
  std::cout << "[ figures  ] a line without end: peak memory " << peak_memory_kib(::getpid()) / 1024
            << " MiB, " << grown_kib / 1024 << " MiB more than before the job, after " << lines_seen
            << " pieces in " << std::chrono::duration<double>(took).count() << " s\n";
  ::testing::Test::RecordProperty("peak_memory_kib", std::to_string(peak_memory_kib(::getpid())));
  ASSERT_GE(lines_seen, PIECES) << "the program grew by " << grown_kib / 1024
                                << " MiB without showing the line";
  press(widget::btn_stop);
  ASSERT_TRUE(pump_until(
      [&] { return status_text() == "Stopped." && !WindowTestAccess::spinner(*window).running; },
      10s))
      << status_text();
  report_and_check("a line without end", took, probe);

  // Every byte in order: pieces of exactly 64 KiB, then the rest the child
  // wrote before the stop, then the exit status and the stop.
  const Lines lines = pane_lines();
  ASSERT_GE(lines.size(), std::size_t(lines_seen) + 3);
  const std::size_t pieces = lines.size() - 3;
  for (std::size_t i = 0; i < pieces; ++i) {
    ASSERT_EQ(lines[i].find_first_not_of('a'), std::string::npos) << "piece " << i;
    if (i + 1 < pieces) {
      ASSERT_EQ(lines[i].size(), std::size_t(PIECE)) << "piece " << i;
    } else {
      ASSERT_LE(lines[i].size(), std::size_t(PIECE));
    }
  }
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"", "[Exit code: -2]", "Stopped by the user."}));
}

// What the overlapping fakes leave in their notes folder: a ticket each,
// and the pid of every fake that never ends on its own.
class FakeNotes {
 public:
  explicit FakeNotes(std::string folder) : folder_(std::move(folder)) {}
  // Whatever happened in the test, no fake outlives it.
  ~FakeNotes() {
    for (const pid_t pid : endless_pids()) kill_if_sleeping(pid);
  }
  FakeNotes(const FakeNotes&) = delete;
  FakeNotes& operator=(const FakeNotes&) = delete;

  std::size_t tickets() const { return names_starting("ticket.").size(); }
  std::vector<pid_t> endless_pids() const {
    std::vector<pid_t> pids;
    for (const std::string& name : names_starting("pid.")) {
      std::ifstream in(folder_ + "/" + name);
      long pid = 0;
      if (in >> pid) pids.push_back(static_cast<pid_t>(pid));
    }
    return pids;
  }
  static bool kill_if_sleeping(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    return std::getline(comm, name) && name == "sleep" && ::kill(pid, SIGKILL) == 0;
  }

 private:
  std::vector<std::string> names_starting(const std::string& prefix) const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(prefix) && !name.ends_with(".new")) names.push_back(name);
    }
    return names;
  }
  std::string folder_;
};

// A named pipe each fake reads one line from before it prints, so all of
// them start printing at one moment, once every click has been made.
class StartingGate {
 public:
  explicit StartingGate(std::string path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0)
      throw std::system_error(errno, std::generic_category(), "mkfifo " + path_);
    // Read and write: the open waits for no reader, and lines stay in the
    // pipe for fakes that open it later.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "open " + path_);
  }
  ~StartingGate() { close(); }
  StartingGate(const StartingGate&) = delete;
  StartingGate& operator=(const StartingGate&) = delete;

  void let_through(int fakes) const {
    std::string lines;
    for (int i = 0; i < fakes; ++i) lines += "go\n";
    ASSERT_EQ(::write(fd_, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// The fake: takes the first free ticket (the shell creates it with O_EXCL
// under "set -C", so concurrent fakes never share one and no process is
// started for it), makes its lines, waits at the gate, prints them tagged
// with the ticket and ends, or, for every fifth ticket, notes its pid and
// sleeps until killed.
std::string overlapping_fake(const std::string& notes, int lines_per_job, int endless_every) {
  return "notes=" + sh_quote(notes) + "\n" +
         "set -C\n"
         "n=1\n"
         "while ! echo $$ > \"$notes/ticket.$n\"; do\n"
         "  n=$((n+1)); [ $n -le 100 ] || exit 99\n"
         "done 2>/dev/null\n"
         "lines=$(seq -f \"job$n %g\" 1 " + std::to_string(lines_per_job) + ")\n" +
         "read go < \"$notes/gate\"\n"
         "printf '%s\\n' \"$lines\"\n"
         "if [ $((n % " + std::to_string(endless_every) + ")) -eq 0 ]; then\n"
         "  echo $$ > \"$notes/pid.$n.new\" && mv \"$notes/pid.$n.new\" \"$notes/pid.$n\"\n"
         "  exec sleep 1000\n"
         "fi\n";
}

TEST_F(LoadTest, SlowTwentyOverlappingJobsLoadKeepsEachOrderAndLeavesNothingBehind) {
  constexpr int JOBS = 20, LINES_PER_JOB = 2'000, ENDLESS_EVERY = 5;
  constexpr int ENDLESS = JOBS / ENDLESS_EVERY;
  home = std::make_unique<TempDir>();
  const std::string notes = home->make_dir("notes");
  make_window(constants_for(
      home->path(),
      home->write_script("bin/yt-dlp", overlapping_fake(notes, LINES_PER_JOB, ENDLESS_EVERY))));
  FakeNotes fakes(notes);
  settle();
  const int threads_before = thread_count();
  const int fds_before = open_fd_count();
  StartingGate gate(notes + "/gate");
  // Line counts are cheap to ask for; searching the pane is not and would
  // slow the loop being measured.
  const long printed = long{JOBS} * LINES_PER_JOB;
  const long finite_tails = 2L * (JOBS - ENDLESS);

  TimerProbe probe;
  const auto started = Clock::now();
  // Quick clicks, each its own event as a user's would be.
  for (int i = 0; i < JOBS; ++i) {
    press(widget::btn_update);
    pump_for(20ms);
  }
  ASSERT_TRUE(pump_until_every([&] { return fakes.tickets() == JOBS; }, 20ms, 60s))
      << fakes.tickets() << " fakes started";
  gate.let_through(JOBS);
  ASSERT_TRUE(pump_until_every(
      [&] {
        return pane_line_count() == printed + finite_tails &&
               fakes.endless_pids().size() == std::size_t{ENDLESS};
      },
      50ms, 120s))
      << pane_line_count() << " lines, " << fakes.endless_pids().size() << " endless fakes noted";
  pump_for(200ms);
  EXPECT_EQ(pane_line_count(), printed + finite_tails) << "an endless job ended by itself";
  for (const pid_t pid : fakes.endless_pids()) EXPECT_TRUE(FakeNotes::kill_if_sleeping(pid)) << pid;
  ASSERT_TRUE(pump_until_every(
      [&] { return pane_line_count() == printed + 2L * JOBS && job_finished(); }, 50ms, 60s));
  report_and_check("20 overlapping jobs", Clock::now() - started, probe);
  gate.close();

  const Lines lines = pane_lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Exit code: 0]"), JOBS - ENDLESS);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Exit code: -9]"), ENDLESS);
  static const std::regex tagged("job([0-9]+) ([0-9]+)");
  std::map<int, std::vector<int>> numbers_by_job;
  std::smatch match;
  for (const std::string& line : lines) {
    if (std::regex_match(line, match, tagged))
      numbers_by_job[std::stoi(match[1])].push_back(std::stoi(match[2]));
  }
  std::vector<int> in_order(LINES_PER_JOB);
  for (int i = 0; i < LINES_PER_JOB; ++i) in_order[i] = i + 1;
  EXPECT_EQ(numbers_by_job.size(), std::size_t{JOBS});
  for (const auto& [job, numbers] : numbers_by_job)
    EXPECT_TRUE(numbers == in_order) << "job " << job << " has " << numbers.size() << " lines";

  // Job threads end and children are reaped shortly after the verdicts.
  pump_until_every(
      [&] {
        return zombie_children().empty() && thread_count() <= threads_before &&
               open_fd_count() <= fds_before;
      },
      50ms, 30s);
  EXPECT_EQ(zombie_children(), std::vector<pid_t>{});
  EXPECT_EQ(thread_count(), threads_before);
  EXPECT_LE(open_fd_count(), fds_before);
}

}  // namespace
}  // namespace brelquin
