/*
 * Runs each workload as a child process, for the program and for its floor, and turns the text
 * they print into one table. run() drives the repetitions; pair() runs both sides back to back and
 * files the parsed figures in series_ under keys such as "ours_stream_lf". execute() is the single
 * place where children are started, logged and judged, and it counts the failures that decide the
 * exit code. print_table() then looks the series up by the same keys, so workload names must agree
 * between run() and print_table().
 */
#include "suite.h"

#include "figures.h"
#include "results_table.h"

#include "process/child_env.h"
#include "process/child_process.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace brelquin::bench {
namespace {

namespace fs = std::filesystem;

// One child to start: the first element of command is the executable, the rest are its arguments.
// extra_env is laid over the cleaned environment and wins where a name occurs in both.
struct Run {
  std::vector<std::string> command;
  EnvMap extra_env;
};

constexpr int STARTUPS_PER_REPETITION = 5;

// All repetitions of one workload for one side.
using Series = std::vector<Figures>;

class Suite {
 public:
  Suite(const SuitePaths& paths, const SuiteOptions& options)
      : paths_(paths), options_(options), log_(options.out_dir + "/runs.txt") {}

  int run() {
    // Start-up order depends on rep + i, so with five start-ups our side leads three times in
    // repetition 0 (i = 0, 2, 4) and twice in repetition 1 (i = 1, 3).
    for (int rep = 0; rep < options_.repetitions; ++rep) {
      std::fprintf(stderr, "bench: repetition %d of %d\n", rep + 1, options_.repetitions);
      // Alternate who goes first, so a drift in the machine's speed is shared.
      const bool ours_first = rep % 2 == 0;
      // Start-up is short and swings most with the machine's load: more runs.
      for (int i = 0; i < STARTUPS_PER_REPETITION; ++i)
        pair((rep + i) % 2 == 0, "startup", startup_ours(), startup_floor());
      pair(ours_first, "stream_lf", stream_ours('\n'), stream_floor('\n'));
      pair(ours_first, "stream_cr", stream_ours('\r'), stream_floor('\r'));
      pair(ours_first, "listing", listing_ours(), listing_floor());
    }
    // Pictures wait until all measured runs are done and their figures stay out of series_, so
    // grabbing the screen cannot skew the table. A failure here still counts, because the table
    // and the exit code come later.
    if (options_.screenshots) take_screenshots();
    print_table();
    return failures_ == 0 ? 0 : 1;
  }

 private:
  // Both branches file results under the same keys; only the order of execution differs.
  void pair(bool ours_first, const std::string& workload, const Run& ours, const Run& floor) {
    if (ours_first) {
      series_["ours_" + workload].push_back(execute("ours " + workload, ours));
      series_["floor_" + workload].push_back(execute("floor " + workload, floor));
    } else {
      series_["floor_" + workload].push_back(execute("floor " + workload, floor));
      series_["ours_" + workload].push_back(execute("ours " + workload, ours));
    }
  }

  // The benchmark executable starts itself as the measuring process; what follows "--" is the
  // command line it measures. The floor variant differs only in that part, so both sides are timed
  // by the same code.
  Run startup_ours() const {
    return {{paths_.self, "startup", "--rss-delay-ms", std::to_string(options_.rss_delay_ms), "--",
             paths_.brelquin},
            {}};
  }

  Run startup_floor() const {
    return {{paths_.self, "startup", "--rss-delay-ms", std::to_string(options_.rss_delay_ms), "--",
             paths_.wish, paths_.window_tcl, icon_path()},
            {}};
  }

  // The line ending travels as the letter "r" or "n", not as the control character itself. An
  // empty shots folder leaves the option out, as in the measured runs.
  Run stream_ours(char ending, const std::string& shots = "") const {
    Run run{{paths_.self, "ours-stream", "--generator", paths_.generator, "--count",
             std::to_string(options_.stream_lines), "--ending", ending == '\r' ? "r" : "n"},
            {}};
    if (!shots.empty()) {
      run.command.push_back("--shots");
      run.command.push_back(shots);
    }
    return run;
  }

  Run stream_floor(char ending) const {
    return {{paths_.wish, paths_.floor_tcl, "stream", paths_.generator,
             std::to_string(options_.stream_lines)},
            {{"BRELQUIN_BENCH_MODE", "stream"},
             {"BRELQUIN_BENCH_LINES", std::to_string(options_.stream_lines)},
             {"BRELQUIN_BENCH_ENDING", ending == '\r' ? "r" : "n"},
             {"BRELQUIN_BENCH_RATE_FILE", options_.out_dir + "/floor_rate"}}};
  }

  Run listing_ours() const {
    return {{paths_.self, "ours-listing", "--generator", paths_.generator, "--count",
             std::to_string(options_.listing_rows)},
            {}};
  }

  Run listing_floor() const {
    return {{paths_.wish, paths_.floor_tcl, "listing", paths_.generator,
             std::to_string(options_.listing_rows)},
            {{"BRELQUIN_BENCH_MODE", "listing"},
             {"BRELQUIN_BENCH_LINES", std::to_string(options_.listing_rows)}}};
  }

  // The icon the program would load (its own search order), for the replica.
  std::string icon_path() const {
    // Order matters: the first path that exists wins, and the copy beside the program is the last
    // resort.
    const std::array<std::string, 3> candidates = {
        "/usr/share/icons/hicolor/256x256/apps/ytdlp.png", "/usr/share/pixmaps/ytdlp.png",
        (fs::path(paths_.brelquin).parent_path() / "ytdlp.png").string()};
    for (const std::string& candidate : candidates) {
      // The error_code overload makes a path that cannot be examined count as absent instead of
      // throwing.
      std::error_code error;
      if (fs::exists(candidate, error)) return candidate;
    }
    return "";
  }

  // Runs one child to its end and returns its parsed figures, also after a failure. If starting or
  // reading throws, rc stays -1 and the error text joins whatever output had arrived, so the run
  // is logged and counted as failed while the suite goes on.
  Figures execute(const std::string& name, const Run& run) {
    EnvMap env = clean_subprocess_env();
    for (const auto& [key, value] : run.extra_env) env[key] = value;
    std::string output;
    int rc = -1;
    try {
      ChildProcess child = ChildProcess::spawn(run.command.front(),
                                               {run.command.begin() + 1, run.command.end()}, env);
      std::array<char, 65536> buffer;
      // A read of zero bytes ends the loop. Output is drained before wait(), since a child blocked
      // on writing output nobody takes would never exit.
      while (const std::size_t count = child.read(buffer.data(), buffer.size()))
        output.append(buffer.data(), count);
      rc = child.wait();
    } catch (const std::exception& error) {
      output += std::string("bench: ") + error.what() + "\n";
    }
    log_ << "### " << name << " (exit " << rc << ")\n" << output << "\n";
    // Flushed after every run, so the log keeps the finished runs even if the suite dies later.
    log_.flush();
    Figures figures = parse_figures(output);
    // A clean exit is not enough: the child must also have reported ok as 1, so output cut short
    // before that figure counts as a failure.
    if (rc != 0 || figures["ok"] != "1") {
      ++failures_;
      std::fprintf(stderr, "bench: %s FAILED (exit %d):\n%s\n", name.c_str(), rc, output.c_str());
    }
    return figures;
  }

  void take_screenshots() {
    // The output folder doubles as the picture folder, and the run uses the newline variant of the
    // stream workload.
    const Figures figures = execute("ours screenshots", stream_ours('\n', options_.out_dir));
    for (const auto& [key, value] : figures)
      if (key.starts_with("screenshot_")) std::printf("%s\n", value.c_str());
    std::printf("screenshots: %s/ours_lf_{1,2,3}.png\n\n", options_.out_dir.c_str());
  }

  // Gives one value per run, in the order the runs were made; a series that never ran gives an
  // empty list.
  std::vector<double> all(const std::string& series, const std::string& key) const {
    std::vector<double> values;
    const auto found = series_.find(series);
    if (found == series_.end()) return values;
    for (const Figures& figures : found->second) values.push_back(number(figures, key));
    return values;
  }

  double median_of(const std::string& series, const std::string& key) const {
    return median(all(series, key));
  }

  // Latency samples of every repetition, pooled.
  std::vector<double> pooled(const std::string& series, const std::string& key) const {
    // Pooling lets the p99 rest on many samples: five runs with 100 samples each give one list of
    // 500, where a single run's p99 would hang on its one or two slowest.
    std::vector<double> values;
    const auto found = series_.find(series);
    if (found == series_.end()) return values;
    for (const Figures& figures : found->second) {
      const std::vector<double> more = numbers(figures, key);
      values.insert(values.end(), more.begin(), more.end());
    }
    return values;
  }

  void print_table() {
    ResultsTable table;
    // Memory figures arrive in KiB, so 30720 is shown as 30 MiB.
    const double kib_per_mib = 1024.0;
    table.ratio_row("start-up: exec to mapped, answering window (ms)",
                    median_of("ours_startup", "startup_ms"), median_of("floor_startup", "startup_ms"),
                    Target::at_most_ratio(1.1));
    table.difference_row("idle RSS 1 s after mapping (MiB)",
                         median_of("ours_startup", "rss_idle_kib") / kib_per_mib,
                         median_of("floor_startup", "rss_idle_kib") / kib_per_mib,
                         Target::at_most_more(3.0, "MiB"));
    // The tags complete the series keys, while the labels hold an escaped backslash so that the
    // table shows \n or \r as text.
    for (const auto& [tag, label] : {std::pair{"lf", "\\n"}, std::pair{"cr", "\\r"}}) {
      const std::string ours = std::string("ours_stream_") + tag;
      const std::string floor = std::string("floor_stream_") + tag;
      const std::string what = std::to_string(options_.stream_lines) + " lines ending " + label;
      table.ratio_row(what + ": lines/s (generator)", median_of(ours, "lines_per_s"),
                      median_of(floor, "lines_per_s"), Target::at_least_ratio(2.0));
      const std::vector<double> ours_latency = pooled(ours, "latency_ms");
      const std::vector<double> floor_latency = pooled(floor, "latency_ms");
      table.info_row(what + ": event latency median (ms)", median(ours_latency),
                     median(floor_latency));
      table.ratio_row(what + ": event latency p99 (ms)", percentile(ours_latency, 99),
                      percentile(floor_latency, 99), Target::below(20.0, "ms"));
      // NaN fills the floor column, as no such figure is read for that side; the spinner row does
      // the same.
      table.info_row(what + ": UI thread's longest event (ms CPU)",
                     median_of(ours, "ui_busy_ms_max"), std::nan(""));
      table.ratio_row(what + ": pane redraws/s", median_of(ours, "redraws_per_s"),
                      median_of(floor, "redraws_per_s"), Target::at_least(10.0, "/s"));
      table.ratio_row(what + ": spinner turns/s", median_of(ours, "spinner_per_s"), std::nan(""),
                      Target::at_least(4.0, "/s"));
    }
    // Listing times are reported in seconds, so 1.25 becomes 1250 ms.
    table.ratio_row(std::to_string(options_.listing_rows) + "-row listing to verdict (ms)",
                    median_of("ours_listing", "listing_s") * 1000,
                    median_of("floor_listing", "listing_s") * 1000, Target::at_most_ratio(1.0));
    table.ratio_row("RSS after " + std::to_string(options_.stream_lines) + " lines \\n (MiB)",
                    median_of("ours_stream_lf", "rss_kib") / kib_per_mib,
                    median_of("floor_stream_lf", "rss_kib") / kib_per_mib,
                    Target::at_most_ratio(1.1));
    // Rendered once, so the screen and table.txt get the same text; the line about run counts
    // below goes to the screen only.
    const std::string text = table.render();
    std::printf("%s", text.c_str());
    // With 5 repetitions the start-up medians rest on 5 * 5 = 25 runs per side.
    std::printf("(medians of %d runs each, start-up %d; latency samples pooled over all runs: ours %zu + %zu, "
                "floor %zu + %zu; %d failed run(s))\n",
                options_.repetitions, options_.repetitions * STARTUPS_PER_REPETITION,
                pooled("ours_stream_lf", "latency_ms").size(),
                pooled("ours_stream_cr", "latency_ms").size(),
                pooled("floor_stream_lf", "latency_ms").size(),
                pooled("floor_stream_cr", "latency_ms").size(), failures_);
    std::ofstream(options_.out_dir + "/table.txt") << text;
  }

  // Held by reference, so both arguments must outlive the Suite; run_suite uses it as a temporary
  // within one statement, which keeps to that.
  const SuitePaths& paths_;
  const SuiteOptions& options_;
  std::ofstream log_;
  std::map<std::string, Series> series_;
  int failures_ = 0;
};

}  // namespace

int run_suite(const SuitePaths& paths, const SuiteOptions& options) {
  // Must come before the Suite is built, because its constructor opens runs.txt in this folder and
  // an ofstream does not create directories. A folder that already exists is fine; one that cannot
  // be created throws.
  fs::create_directories(options.out_dir);
  return Suite(paths, options).run();
}

}  // namespace brelquin::bench
