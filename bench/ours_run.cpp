/*
 * Runs the real window inside this process and measures it while it works with a child program.
 * Each run builds a Session in a scratch home, presses the window's own buttons through Tcl calls,
 * and pumps events until the spinner has stopped and the status colour gives a verdict. Settings
 * for the generator travel through this process's environment, so they must be in place before the
 * button is invoked. Clocks and CPU counters are read right around that pumping, and the window's
 * contents are then checked to decide "ok" and the return code.
 */
#include "ours_run.h"

#include "figures.h"
#include "scratch_dir.h"
#include "stream_probes.h"

#include "app/startup.h"
#include "tk/interp.h"
#include "tk/tk_app.h"
#include "window/app_constants.h"
#include "window/ririv_ido.h"
#include "window/window_test_access.h"

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <tk.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace brelquin::bench {
namespace {

using tk::Obj;
using Clock = std::chrono::steady_clock;

// Three minutes for each pump_until call, not for the whole run: the listing and the download that
// follows it get one allowance each.
constexpr int WATCHDOG_MS = 180'000;

// Counts the calling thread only, so it stands for the UI thread just as long as it is called from
// the one that pumps events.
double thread_cpu_ms() {
  timespec now{};
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One window, as tests/support/tk_fixture.cpp builds it.
class Session {
 public:
  Session(const char* argv0, const std::string& home, const std::string& generator) {
    tk::init_tcl_library(argv0);
    tk_ = tk::Interp(tk::create_tk_interp(APP_WMCLASS));
    window_ = std::make_unique<RIRIV_IDO>(
        tk_, AppConstants{home, home + "/Desktop", home + "/Videos", generator, "UTF-8"});
    // Waits until the window is on screen and then flushes pending idle work, so that start-up
    // layout and drawing do not fall into a later measurement.
    if (!pump_until([&] { return call({"winfo", "ismapped", "."}) == "1"; }))
      throw std::runtime_error("the window was never mapped");
    call({"update", "idletasks"});
  }
  ~Session() {
    // The window was built on this interpreter, so it has to go while the interpreter still
    // exists.
    window_.reset();
    Tcl_DeleteInterp(tk_.raw());
  }

  RIRIV_IDO& window() { return *window_; }
  tk::Interp& interp() { return tk_; }
  std::string call(std::initializer_list<Obj> words) const { return tk_.call(words).str(); }

  // Runs the event loop as Tk_MainLoop does (blocking) until `done` holds;
  // false if the watchdog fired first. With `busy_ms`, also records the CPU
  // time of the UI thread in each event: how long the program itself holds
  // the window at a stretch (waiting for events and being preempted by other
  // processes use no CPU time of its own).
  bool pump_until(const std::function<bool()>& done, std::vector<double>* busy_ms = nullptr,
                  const std::function<void()>& after_event = {}) {
    bool expired = false;
    // The timer does two jobs: it sets the flag, and it wakes Tcl_DoOneEvent, which blocks and
    // might otherwise never return to the loop's test.
    const Tcl_TimerToken watchdog = Tcl_CreateTimerHandler(
        WATCHDOG_MS, [](ClientData flag) { *static_cast<bool*>(flag) = true; }, &expired);
    while (!done() && !expired) {
      const double before = busy_ms ? thread_cpu_ms() : 0;
      Tcl_DoOneEvent(TCL_ALL_EVENTS);
      // Sampled before after_event runs, so the CPU time of that callback is not charged to the
      // event.
      if (busy_ms) busy_ms->push_back(thread_cpu_ms() - before);
      if (after_event) after_event();
    }
    // The handler points at `expired` on this stack frame, so it must not outlive the call.
    Tcl_DeleteTimerHandler(watchdog);
    return !expired;
  }

  // The verdict is in: spinner stopped, status green or red.
  bool job_finished() const {
    // Colour alone is not enough: in a second job the green of the first may still be showing, and
    // a running spinner is what keeps it from counting.
    if (WindowTestAccess::spinner(*window_).running) return false;
    const std::string color = call({Obj::text(widget::status_lbl), "cget", "-fg"});
    return color == COLOR_OK || color == COLOR_ERROR;
  }

 private:
  tk::Interp tk_{nullptr};
  std::unique_ptr<RIRIV_IDO> window_;
};

void set_env(const char* name, const std::string& value) {
  // The 1 replaces a value already set, so settings inherited from the shell cannot change the
  // workload.
  if (::setenv(name, value.c_str(), 1) != 0) throw std::runtime_error("setenv failed");
}

// CPU time of this whole process (every thread), in ms.
double process_cpu_ms() {
  rusage usage{};
  // RUSAGE_SELF leaves out child processes, so what yt-dlp itself uses is not in this figure.
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  const auto ms = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long pane_lines(const Session& session) {
  const std::string end = session.call({Obj::text(widget::log_box), "index", "end"});
  // The index looks like "4.0" and strtol stops at the dot. Tk's text widget keeps a newline of
  // its own at the end, so an empty pane answers "2.0", which is 0 lines, and "a\nb\n" answers
  // "4.0", which is 2.
  return std::strtol(end.c_str(), nullptr, 10) - 2;
}

long monotonic_us() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // The same clock and unit as the generator's stamps. CLOCK_MONOTONIC is common to all processes
  // on the machine, which is what allows one to be subtracted from the other.
  return now.tv_sec * 1'000'000L + now.tv_nsec / 1000;
}

// How long the paced generator's lines took to show: whenever the pane has
// grown, an idle callback, queued after the pane's own redraw, reads the
// new lines' writing times (" @<us>" at their end).
class DisplayDelays {
 public:
  explicit DisplayDelays(const Session& session) : session_(session) {}
  ~DisplayDelays() {
    // A queued callback holds `this`; left in the queue, it would run on a destroyed object.
    if (pending_) Tcl_CancelIdleCall(on_idle, this);
  }

  void after_event() {
    // At most one callback is queued at a time. Lines that arrive before it runs are covered by
    // it, because measure() asks for the line count afresh.
    if (pending_ || pane_lines(session_) <= seen_) return;
    pending_ = true;
    Tcl_DoWhenIdle(on_idle, this);
  }
  const std::vector<double>& delays_ms() const { return delays_; }

 private:
  static void on_idle(ClientData data) {
    auto* self = static_cast<DisplayDelays*>(data);
    // Cleared first, so that growth after this measurement can queue the next callback.
    self->pending_ = false;
    self->measure();
  }
  void measure() {
    // Taken before the text is fetched, so the cost of reading the pane does not add to the
    // delays.
    const long now = monotonic_us();
    const long lines = pane_lines(session_);
    const std::string text = session_.call({Obj::text(widget::log_box), "get",
                                            Obj::text(std::to_string(seen_ + 1) + ".0"),
                                            Obj::text(std::to_string(lines + 1) + ".0")});
    std::size_t at = 0;
    while ((at = text.find(" @", at)) != std::string::npos) {
      at += 2;
      const long written = std::strtol(text.c_str() + at, nullptr, 10);
      // A " @" with no number after it parses as 0 and is dropped. A line shown 2500 us after its
      // stamp gives 2.5 ms.
      if (written > 0) delays_.push_back(static_cast<double>(now - written) / 1000.0);
    }
    seen_ = lines;
  }

  const Session& session_;
  long seen_ = 0;  // pane lines measured
  bool pending_ = false;
  std::vector<double> delays_;
};

double read_rate(const std::string& path) {
  std::ifstream file(path);
  // -1 stands for a missing or unreadable file. A paced run ends up here too, since the generator
  // writes its rate only in "stream" mode.
  double rate = -1;
  if (!(file >> rate)) return -1;
  return rate;
}


}  // namespace

int run_ours_stream(const char* argv0, const OursOptions& options) {
  ScratchDir scratch;
  Session session(argv0, scratch.path(), options.generator);
  const std::string rate_file = scratch.path() + "/rate";
  // The generator reads these once, at its start, so they come before the button is invoked. A
  // pace of 0 selects the unpaced stream.
  set_env("BRELQUIN_BENCH_MODE", options.pace_us > 0 ? "paced" : "stream");
  set_env("BRELQUIN_BENCH_PACE_US", std::to_string(options.pace_us));
  set_env("BRELQUIN_BENCH_LINES", std::to_string(options.count));
  set_env("BRELQUIN_BENCH_ENDING", options.ending == '\r' ? "r" : "n");
  set_env("BRELQUIN_BENCH_RATE_FILE", rate_file);
  // The baseline for "rss_kib" below: window up, nothing streamed yet.
  report("rss_idle_kib", static_cast<double>(resident_kib(::getpid())));

  StreamProbes probes(session.interp(), widget::log_box, widget::status_lbl);
  if (!options.shots_folder.empty())
    probes.take_screenshots(options.shots_folder, options.ending == '\r' ? "ours_cr" : "ours_lf",
                            options.count);
  // Started before the button and stopped straight after the pump, so the queries and reports
  // further down stay out of the probes' time.
  probes.start();
  // The update job serves as the stream's way into the pane: it is started with no URL or format
  // filled in, and the generator ignores its arguments anyway.
  session.call({Obj::text(widget::btn_update), "invoke"});
  std::vector<double> busy_ms;
  // Declared after the session it refers to, so it is destroyed first.
  DisplayDelays delays(session);
  // Without a pace the callback is left empty, and pump_until skips it; otherwise each event would
  // pay for a Tcl call asking the pane's length.
  const bool finished = session.pump_until(
      [&] { return session.job_finished(); }, &busy_ms,
      options.pace_us > 0 ? std::function<void()>([&] { delays.after_event(); }) : nullptr);
  probes.stop();
  if (options.pace_us > 0) {
    report("display_delay_ms", delays.delays_ms());
    // The 100th percentile is the maximum, or NaN if no stamped line was measured.
    report("display_delay_ms_max", percentile(delays.delays_ms(), 100));
  }

  const std::string end = session.call({Obj::text(widget::log_box), "index", "end"});
  const long lines = std::strtol(end.c_str(), nullptr, 10) - 2;
  const std::string status = session.call({Obj::text(widget::status_lbl), "cget", "-text"});
  report("lines_per_s", read_rate(rate_file));
  report("seconds", probes.seconds());
  report("latency_ms", probes.latency_ms());
  report("redraws_per_s", static_cast<double>(probes.view_changes()) / probes.seconds());
  report("spinner_per_s", static_cast<double>(probes.status_changes()) / probes.seconds());
  report("ui_busy_ms_p99", percentile(busy_ms, 99));
  report("ui_busy_ms_max", percentile(busy_ms, 100));
  report("ui_events", static_cast<double>(busy_ms.size()));
  report("rss_kib", static_cast<double>(resident_kib(::getpid())));
  // Where that memory is: blocks in use, and free blocks the heap keeps.
  const struct mallinfo2 heap = ::mallinfo2();
  // Blocks that malloc maps on their own are counted in hblkhd, apart from uordblks, so "in use"
  // needs both.
  report("heap_used_kib", static_cast<double>(heap.uordblks + heap.hblkhd) / 1024);
  report("heap_free_kib", static_cast<double>(heap.fordblks) / 1024);
  report("pane_lines", static_cast<double>(lines));
  for (std::size_t i = 0; i < probes.screenshot_notes().size(); ++i)
    report("screenshot_" + std::to_string(i + 1), probes.screenshot_notes()[i]);
  // The pane holds every streamed line plus "" and "[Exit code: 0]".
  const bool ok = finished && status == "yt-dlp update complete." && lines == options.count + 2;
  // For a count of 1000 the pane must show exactly 1002 lines, so a lost or split line fails the
  // run even when the job itself ended well.
  report("ok", ok ? "1" : "0");
  if (!ok) std::fprintf(stderr, "bench: stream run failed: status '%s', %ld pane lines\n",
                        status.c_str(), lines);
  return ok ? 0 : 1;
}

int run_ours_listing(const char* argv0, const OursOptions& options) {
  ScratchDir scratch;
  Session session(argv0, scratch.path(), options.generator);
  RIRIV_IDO& window = session.window();
  set_env("BRELQUIN_BENCH_MODE", "listing");
  set_env("BRELQUIN_BENCH_LINES", std::to_string(options.count));
  // Only fills the entry: the generator never looks at the address.
  session.call({Obj::text(widget::url_entry), "insert", "0", "http://127.0.0.1/bench"});

  // Runs from before the click to the verdict, so starting the child is included as well as
  // filling the list.
  const auto start = Clock::now();
  session.call({Obj::text(widget::btn_get), "invoke"});
  const bool finished = session.pump_until([&] { return session.job_finished(); });
  const std::chrono::duration<double> took = Clock::now() - start;

  const std::string color = session.call({Obj::text(widget::status_lbl), "cget", "-fg"});
  const long rows = std::strtol(session.call({Obj::text(widget::fmt_list), "size"}).c_str(), nullptr, 10);
  report("listing_s", took.count());
  report("rows", static_cast<double>(rows));
  // The list on screen and the window's own rows are counted separately, and both must match the
  // request; a green status alone would not show that rows were lost.
  const bool ok = finished && color == COLOR_OK && rows == options.count &&
                  static_cast<long>(WindowTestAccess::format_rows(window).size()) == options.count;
  report("ok", ok ? "1" : "0");
  if (!ok) std::fprintf(stderr, "bench: listing run failed: %ld rows\n", rows);
  return ok ? 0 : 1;
}

int run_ours_download(const char* argv0, const std::string& yt_dlp, const std::string& url) {
  ScratchDir scratch;
  Session session(argv0, scratch.path(), yt_dlp);
  // The same mode the run without the window passes to build_format_selector, so that both ask
  // yt-dlp for a like download.
  session.interp().set_var(tk_var::site_mode, Obj::text("other"));
  session.call({Obj::text(widget::url_entry), "insert", "0", Obj::text(url)});
  session.call({Obj::text(widget::btn_get), "invoke"});
  bool finished = session.pump_until([&] { return session.job_finished(); });
  const std::string listed = session.call({Obj::text(widget::status_lbl), "cget", "-fg"});
  // Ends here, before any clock has started, because without a listing there is no row to select.
  if (!finished || listed != COLOR_OK) {
    std::fprintf(stderr, "bench: the listing before the download failed\n");
    report("ok", "0");
    return 1;
  }
  // Row 0 is also the row that the run without the window picks.
  session.call({Obj::text(widget::fmt_list), "selection", "set", "0"});

  const pid_t x_server = x_server_pid();
  // With no local X server found, the X figures become NaN, not a misleading 0.
  const double x_before = x_server > 0 ? cpu_ms_of(x_server) : std::nan("");
  // The process figure covers every thread and the next one only this thread; their difference is
  // the work done off the UI thread.
  const double cpu_before = process_cpu_ms();
  const double ui_before = thread_cpu_ms();
  const auto start = Clock::now();
  session.call({Obj::text(widget::btn_download), "invoke"});
  // Relies on the click having started the spinner by the time invoke returns: the status is still
  // green from the listing, and with the spinner at rest the wait would end at once.
  finished = session.pump_until([&] { return session.job_finished(); });
  const std::chrono::duration<double> took = Clock::now() - start;
  // Read before the pane is queried below, so those Tcl calls are not counted as part of the
  // download.
  const double cpu_ms = process_cpu_ms() - cpu_before;
  const double ui_ms = thread_cpu_ms() - ui_before;
  const double x_ms = x_server > 0 ? cpu_ms_of(x_server) - x_before : std::nan("");

  const long lines = pane_lines(session);
  const std::string status = session.call({Obj::text(widget::status_lbl), "cget", "-text"});
  report("download_s", took.count());
  report("cpu_ms", cpu_ms);
  report("ui_cpu_ms", ui_ms);
  report("x_cpu_ms", x_ms);
  report("pane_lines", static_cast<double>(lines));
  // 50 ms over 200 lines is 250 us a line. An empty pane gives NaN instead of a division by zero.
  report("cpu_us_per_line", lines > 0 ? cpu_ms * 1000 / static_cast<double>(lines) : std::nan(""));
  report("x_cpu_us_per_line", lines > 0 ? x_ms * 1000 / static_cast<double>(lines) : std::nan(""));
  report("rss_kib", static_cast<double>(resident_kib(::getpid())));
  // Compares only the start of the status, so whatever follows these words does not matter.
  const bool ok = finished && status.starts_with("Download complete");
  report("ok", ok ? "1" : "0");
  if (!ok) std::fprintf(stderr, "bench: download run failed: status '%s'\n", status.c_str());
  return ok ? 0 : 1;
}

}  // namespace brelquin::bench
