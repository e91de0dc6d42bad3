/*
 * Runs the benchmark's workloads as child processes and compares our program with an optional
 * earlier build and a yardstick. Each run's printed text is parsed into Figures and appended to a
 * series named after side and workload, such as "floor_listing"; the report functions at the end
 * look figures up by those same names, so both spellings must agree. The download sites are made
 * before the first repetition, because their URLs go into the commands, and are taken down once
 * the last repetition is over. The results go to stdout and to text files in the output folder,
 * next to a log of every run's raw output.
 */
#include "suite.h"

#include "figures.h"
#include "results_table.h"

#include "process/child_env.h"
#include "process/child_process.h"
#include "scratch_dir.h"

#include <signal.h>

#include <array>
#include <cmath>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace brelquin::bench {
namespace {

namespace fs = std::filesystem;

// A command to start: the first element is the program, the rest its arguments. The entries of
// extra_env are laid over the cleaned environment, replacing a variable of the same name.
struct Run {
  std::vector<std::string> command;
  EnvMap extra_env;
};

// Multiplies with the repetitions: 3 repetitions give 15 start-up runs per side, but 3 of any
// other workload.
constexpr int STARTUPS_PER_REPETITION = 5;

// All repetitions of one workload for one side.
using Series = std::vector<Figures>;

// Meant for a single call of run(), since series_ and failures_ only grow. It keeps references to
// the paths and options, so both must outlive it, and it opens its log in the constructor, so the
// output folder must exist by then.
class Suite {
 public:
  Suite(const SuitePaths& paths, const SuiteOptions& options)
      : paths_(paths), options_(options), log_(options.out_dir + "/runs.txt") {}

  // Returns 0 only if every child run succeeded, the screenshot run included. A missed target
  // shows in the table but does not change the exit code.
  int run() {
    // Has to come before the loop: hls_url_ and mp4_url_ are empty until the server has told its
    // port.
    if (options_.downloads) start_sites();
    for (int rep = 0; rep < options_.repetitions; ++rep) {
      std::fprintf(stderr, "bench: repetition %d of %d\n", rep + 1, options_.repetitions);
      // Rotate who goes first, so a drift in the machine's speed is shared.
      // Start-up is short and swings most with the machine's load: more runs.
      for (int i = 0; i < STARTUPS_PER_REPETITION; ++i)
        sides(rep + i, "startup", startup_ours(paths_.brelquin), startup_ours(paths_.before_brelquin),
              startup_floor());
      sides(rep, "stream_lf", stream_ours(paths_.self, '\n'), stream_ours(paths_.before_self, '\n'),
            stream_floor('\n'));
      sides(rep, "stream_cr", stream_ours(paths_.self, '\r'), stream_ours(paths_.before_self, '\r'),
            stream_floor('\r'));
      sides(rep, "listing", listing_ours(paths_.self), listing_ours(paths_.before_self),
            listing_floor());
      // There is no yardstick for paced output, so this workload has no "floor_paced" series and
      // the reports show ours without a ratio.
      sides(rep, "paced", paced_ours(paths_.self), paced_ours(paths_.before_self), std::nullopt);
      if (options_.downloads) {
        for (const auto& [workload, url] : {std::pair{"hls", hls_url_}, std::pair{"mp4", mp4_url_}})
          sides(rep, workload, download_ours(paths_.self, url),
                download_ours(paths_.before_self, url), download_alone(url));
      }
    }
    // Called without a condition, as it does nothing when no sites were started.
    stop_sites();
    // Done after the measured repetitions and kept out of series_, so the cost of taking pictures
    // does not enter the figures. It comes before the table so that a failure here is still in the
    // count printed there.
    if (options_.screenshots) take_screenshots();
    print_table();
    print_spread();
    return failures_ == 0 ? 0 : 1;
  }

 private:
  // The path of the earlier build's benchmark program alone decides whether that side runs; the
  // "before" commands are built in either case and dropped in sides().
  bool with_before() const { return !paths_.before_self.empty(); }

  // One run of each side of `workload`: ours, the earlier build's (when
  // given) and the yardstick's ("floor": plain Tk, or yt-dlp alone; none for
  // some), the first of them rotating with `turn`.
  void sides(int turn, const std::string& workload, const Run& ours, const Run& before,
             const std::optional<Run>& floor) {
    // The commas around both strings make this a match of whole names: with only = "hls,mp4",
    // ",mp4," is found in ",hls,mp4,", while "stream" would not select "stream_lf". An empty list
    // selects every workload.
    if (!options_.only.empty() && ("," + options_.only + ",").find("," + workload + ",") == std::string::npos)
      return;
    // Holds pointers to the caller's Run objects, which live until this call returns; nothing here
    // may keep them longer.
    std::vector<std::pair<std::string, const Run*>> order = {{"ours", &ours}};
    if (floor) order.push_back({"floor", &*floor});
    // Goes in right after "ours", giving ours, before, floor, or ours, before when there is no
    // yardstick.
    if (with_before()) order.insert(order.begin() + 1, {"before", &before});
    // With three sides, turn 1 starts at index 1 and runs before, floor, ours; turn 3 starts with
    // ours again. The order is never empty, so the division is sound.
    const std::size_t first = static_cast<std::size_t>(turn) % order.size();
    for (std::size_t i = 0; i < order.size(); ++i) {
      const auto& [side, run] = order[(first + i) % order.size()];
      // A failed run is stored too. That keeps one entry per run in every series, so the n-th
      // entries of two sides stay partners in print_spread().
      series_[side + "_" + workload].push_back(execute(side + " " + workload, *run));
    }
  }

  // The two download sites, served on loopback while the suite runs.
  void start_sites() {
    sites_.emplace();
    const EnvMap env = clean_subprocess_env();
    ChildProcess make = ChildProcess::spawn(
        paths_.make_sites,
        {sites_->path(), std::to_string(options_.hls_fragments), std::to_string(options_.mp4_mib)},
        env);
    // Reads the child's output to its end before waiting for it; a child blocked on a full pipe
    // would otherwise never exit. The text is kept for the error message.
    std::string said;
    std::array<char, 4096> buffer;
    while (const std::size_t count = make.read(buffer.data(), buffer.size()))
      said.append(buffer.data(), count);
    if (make.wait() != 0) throw std::runtime_error("making the download sites failed:\n" + said);
    server_.emplace(ChildProcess::spawn(paths_.serve_http, {sites_->path()}, env));
    // The server's first line is its port number. It is read byte by byte up to the newline,
    // because the server keeps running and waiting for the end of its output would hang the suite.
    // An empty result means it ended, or sent a blank line, before naming a port.
    std::string port;
    char c = 0;
    while (server_->read(&c, 1) == 1 && c != '\n') port += c;
    if (port.empty()) throw std::runtime_error("the loopback server gave no port");
    const std::string site = "http://127.0.0.1:" + port;
    hls_url_ = site + "/hls/master.m3u8";
    mp4_url_ = site + "/mp4/big.mp4";
  }

  // Ends the server and waits for it first, then removes the folder it serves from. Without sites
  // both steps are skipped or have no effect.
  void stop_sites() {
    if (server_) {
      ::kill(server_->pid(), SIGTERM);
      server_->wait();
      server_.reset();
    }
    sites_.reset();
  }

  Run download_ours(const std::string& self, const std::string& url) const {
    return {{self, "ours-download", "--yt-dlp", paths_.yt_dlp, "--url", url}, {}};
  }

  // Uses the current build's benchmark program even when an earlier build is compared, so there is
  // one yardstick for both.
  Run download_alone(const std::string& url) const {
    return {{paths_.self, "alone-download", "--yt-dlp", paths_.yt_dlp, "--url", url}, {}};
  }

  // The probe that measures is the current build's in every case; only the program after "--"
  // differs between the sides, so they are all timed by the same code.
  Run startup_ours(const std::string& program) const {
    return {{paths_.self, "startup", "--rss-delay-ms", std::to_string(options_.rss_delay_ms), "--",
             program},
            {}};
  }

  Run startup_floor() const {
    return {{paths_.self, "startup", "--rss-delay-ms", std::to_string(options_.rss_delay_ms), "--",
             paths_.wish, paths_.window_tcl, icon_path()},
            {}};
  }

  // The line ending travels as the letter "r" or "n" instead of the control character. An empty
  // `shots` leaves the option out, which is how the measured runs are made.
  Run stream_ours(const std::string& self, char ending, const std::string& shots = "") const {
    Run run{{self, "ours-stream", "--generator", paths_.generator, "--count",
             std::to_string(options_.stream_lines), "--ending", ending == '\r' ? "r" : "n"},
            {}};
    if (!shots.empty()) {
      run.command.push_back("--shots");
      run.command.push_back(shots);
    }
    return run;
  }

  // The yardstick gets its settings through the environment, with the generator and the line count
  // also given as arguments. Both counts come from the same option and must stay equal.
  Run stream_floor(char ending) const {
    return {{paths_.wish, paths_.floor_tcl, "stream", paths_.generator,
             std::to_string(options_.stream_lines)},
            {{"BRELQUIN_BENCH_MODE", "stream"},
             {"BRELQUIN_BENCH_LINES", std::to_string(options_.stream_lines)},
             {"BRELQUIN_BENCH_ENDING", ending == '\r' ? "r" : "n"},
             {"BRELQUIN_BENCH_RATE_FILE", options_.out_dir + "/floor_rate"}}};
  }

  // Same command as a stream run, but with its own line count and a pause between lines, so it
  // measures the wait of single lines and not throughput.
  Run paced_ours(const std::string& self) const {
    return {{self, "ours-stream", "--generator", paths_.generator, "--count",
             std::to_string(options_.paced_lines), "--ending", "n", "--pace-us",
             std::to_string(options_.pace_us)},
            {}};
  }

  Run listing_ours(const std::string& self) const {
    return {{self, "ours-listing", "--generator", paths_.generator, "--count",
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
    const std::array<std::string, 3> candidates = {
        "/usr/share/icons/hicolor/256x256/apps/ytdlp.png", "/usr/share/pixmaps/ytdlp.png",
        (fs::path(paths_.brelquin).parent_path() / "ytdlp.png").string()};
    // The first file that exists wins. The error_code form of exists() keeps an unreadable folder
    // from throwing; such a candidate just counts as absent. If none is found, the script is
    // passed an empty argument.
    for (const std::string& candidate : candidates) {
      std::error_code error;
      if (fs::exists(candidate, error)) return candidate;
    }
    return "";
  }

  // Starts one child, collects its output until it ends and parses that into figures. A
  // std::exception from starting or reading the child becomes a failed run with exit -1 and the
  // message in the log, so one broken workload does not stop the suite.
  Figures execute(const std::string& name, const Run& run) {
    EnvMap env = clean_subprocess_env();
    for (const auto& [key, value] : run.extra_env) env[key] = value;
    std::string output;
    int rc = -1;
    try {
      ChildProcess child = ChildProcess::spawn(run.command.front(),
                                               {run.command.begin() + 1, run.command.end()}, env);
      std::array<char, 65536> buffer;
      while (const std::size_t count = child.read(buffer.data(), buffer.size()))
        output.append(buffer.data(), count);
      rc = child.wait();
    } catch (const std::exception& error) {
      output += std::string("bench: ") + error.what() + "\n";
    }
    log_ << "### " << name << " (exit " << rc << ")\n" << output << "\n";
    // Flushed after each run, so the log holds the finished runs even if the suite is cut short.
    log_.flush();
    Figures figures = parse_figures(output);
    // A run counts as good only with exit code 0 and a reported "ok" of "1". If the child died
    // before reporting it, the lookup yields an empty string and the run counts as failed.
    if (rc != 0 || figures["ok"] != "1") {
      ++failures_;
      std::fprintf(stderr, "bench: %s FAILED (exit %d):\n%s\n", name.c_str(), rc, output.c_str());
    }
    return figures;
  }

  void take_screenshots() {
    const Figures figures = execute("ours screenshots", stream_ours(paths_.self, '\n', options_.out_dir));
    for (const auto& [key, value] : figures)
      if (key.starts_with("screenshot_")) std::printf("%s\n", value.c_str());
    std::printf("screenshots: %s/ours_lf_{1,2,3}.png\n\n", options_.out_dir.c_str());
  }

  // One value per run, in the order the runs were made; empty if the series does not exist, as
  // when the workload was not selected.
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
    std::vector<double> values;
    const auto found = series_.find(series);
    if (found == series_.end()) return values;
    for (const Figures& figures : found->second) {
      const std::vector<double> more = numbers(figures, key);
      values.insert(values.end(), more.begin(), more.end());
    }
    return values;
  }

  // Compares ours with the yardstick only; the earlier build's figures appear in print_spread(). A
  // NaN in the floor column marks a figure the yardstick does not have, which is why those rows
  // use targets that look at ours alone, or none.
  void print_table() {
    ResultsTable table;
    const double kib_per_mib = 1024.0;
    table.ratio_row("start-up: exec to mapped, answering window (ms)",
                    median_of("ours_startup", "startup_ms"), median_of("floor_startup", "startup_ms"),
                    Target::at_most_ratio(1.0));
    // Judged by a margin, not a ratio: with a floor of 30 MiB, 31.5 passes and 32.5 does not.
    table.difference_row("idle RSS 1 s after mapping (MiB)",
                         median_of("ours_startup", "rss_idle_kib") / kib_per_mib,
                         median_of("floor_startup", "rss_idle_kib") / kib_per_mib,
                         Target::at_most_more(2.0, "MiB"));
    // The doubled backslashes print as a visible \n or \r; a real line break would tear the row
    // apart.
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
      table.info_row(what + ": UI thread's longest event (ms CPU)",
                     median_of(ours, "ui_busy_ms_max"), std::nan(""));
      table.ratio_row(what + ": pane redraws/s", median_of(ours, "redraws_per_s"),
                      median_of(floor, "redraws_per_s"), Target::at_least(10.0, "/s"));
      table.ratio_row(what + ": spinner turns/s", median_of(ours, "spinner_per_s"), std::nan(""),
                      Target::at_least(4.0, "/s"));
    }
    // The 100th percentile is the maximum, so a single late line in any run decides this row.
    table.ratio_row(std::to_string(options_.paced_lines) + " lines, one per " +
                        std::to_string(options_.pace_us) + " us: longest wait to show (ms)",
                    percentile(pooled("ours_paced", "display_delay_ms"), 100), std::nan(""),
                    Target::below(16.0, "ms"));
    // The runs report seconds; both sides are multiplied by 1000 to fit the label.
    table.ratio_row(std::to_string(options_.listing_rows) + "-row listing to verdict (ms)",
                    median_of("ours_listing", "listing_s") * 1000,
                    median_of("floor_listing", "listing_s") * 1000, Target::at_most_ratio(1.0));
    table.ratio_row("RSS after " + std::to_string(options_.stream_lines) + " lines \\n (MiB)",
                    median_of("ours_stream_lf", "rss_kib") / kib_per_mib,
                    median_of("floor_stream_lf", "rss_kib") / kib_per_mib,
                    Target::at_most_ratio(1.1));
    if (options_.downloads) {
      for (const auto& [tag, what] : {std::pair{"hls", "HLS of " + std::to_string(options_.hls_fragments) +
                                                            " fragments"},
                                      std::pair{"mp4", std::to_string(options_.mp4_mib) + " MiB MP4"}}) {
        const std::string ours = std::string("ours_") + tag;
        const std::string alone = std::string("floor_") + tag;
        // Allows one percent over yt-dlp alone: against 10.0 s, 10.05 s passes and 10.2 s does
        // not.
        table.ratio_row(what + ": download (s; floor: yt-dlp alone into a pipe)",
                        median_of(ours, "download_s"), median_of(alone, "download_s"),
                        Target::at_most_ratio(1.01));
        table.ratio_row(what + ": program CPU per pane line (us)", median_of(ours, "cpu_us_per_line"),
                        std::nan(""), Target::below(60.0, "us"));
        table.info_row(what + ": X server CPU per pane line (us)",
                       median_of(ours, "x_cpu_us_per_line"), std::nan(""));
      }
    }
    const std::string text = table.render();
    std::printf("%s", text.c_str());
    // This note goes to stdout only; table.txt gets just the table.
    std::printf("(medians of %d runs each, start-up %d; latency samples pooled over all runs: ours %zu + %zu, "
                "floor %zu + %zu; %d failed run(s))\n",
                options_.repetitions, options_.repetitions * STARTUPS_PER_REPETITION,
                pooled("ours_stream_lf", "latency_ms").size(),
                pooled("ours_stream_cr", "latency_ms").size(),
                pooled("floor_stream_lf", "latency_ms").size(),
                pooled("floor_stream_cr", "latency_ms").size(), failures_);
    std::ofstream(options_.out_dir + "/table.txt") << text;
  }

  // Every figure's spread over the runs, per side, and the ratios of the
  // runs made side by side (the n-th run of one side against the n-th of
  // the other).
  void print_spread() {
    // `workload` with a side in front, such as "ours_" + "listing", names the series; `key` is the
    // figure within each run.
    struct Figure {
      std::string workload, key, label;
    };
    std::vector<Figure> figures = {
        {"startup", "startup_ms", "start-up (ms)"},
        {"startup", "rss_idle_kib", "idle RSS (KiB)"},
        {"stream_lf", "lines_per_s", "stream \\n: lines/s"},
        {"stream_lf", "ui_busy_ms_max", "stream \\n: UI thread's longest event (ms CPU)"},
        {"stream_lf", "redraws_per_s", "stream \\n: pane redraws/s"},
        {"stream_lf", "rss_kib", "stream \\n: RSS after (KiB)"},
        {"stream_cr", "lines_per_s", "stream \\r: lines/s"},
        {"stream_cr", "redraws_per_s", "stream \\r: pane redraws/s"},
        {"listing", "listing_s", "listing (s)"},
        {"paced", "display_delay_ms_max", "paced lines: longest wait to show (ms)"},
    };
    if (options_.downloads) {
      for (const std::string tag : {"hls", "mp4"}) {
        figures.push_back({tag, "download_s", tag + ": download (s)"});
        figures.push_back({tag, "cpu_ms", tag + ": program CPU (ms)"});
        figures.push_back({tag, "cpu_us_per_line", tag + ": program CPU per pane line (us)"});
        figures.push_back({tag, "x_cpu_us_per_line", tag + ": X server CPU per pane line (us)"});
        figures.push_back({tag, "pane_lines", tag + ": pane lines"});
      }
    }
    std::string text = "min / median / max over the runs:\n";
    // Takes its values by copy because it drops the NaN entries before ranking them. The number in
    // brackets is what remained, so it can be lower than the number of runs; with nothing left the
    // result is "-".
    const auto spread = [](std::vector<double> values) {
      std::erase_if(values, [](double value) { return std::isnan(value); });
      if (values.empty()) return std::string("-");
      char line[96];
      std::snprintf(line, sizeof line, "%.4g / %.4g / %.4g (%zu)", percentile(values, 0),
                    median(values), percentile(values, 100), values.size());
      return std::string(line);
    };
    for (const Figure& figure : figures) {
      text += "  " + figure.label + "\n";
      for (const std::string side : {"ours", "before", "floor"}) {
        const std::vector<double> values = all(side + "_" + figure.workload, figure.key);
        if (!values.empty()) text += "    " + side + ": " + spread(values) + "\n";
      }
      for (const std::string side : {"ours", "before"}) {
        const std::vector<double> mine = all(side + "_" + figure.workload, figure.key);
        const std::vector<double> floor = all("floor_" + figure.workload, figure.key);
        // Pairs are formed by position, which needs equal lengths. A workload without a yardstick,
        // such as "paced", has an empty floor series and is left out here.
        if (mine.empty() || mine.size() != floor.size()) continue;
        std::vector<double> ratios;
        // Below 1 means our figure is the smaller one: 200 ms against 250 ms gives 0.8. Whether
        // that is good depends on the figure, as more lines/s is better but more ms is worse.
        for (std::size_t i = 0; i < mine.size(); ++i) ratios.push_back(mine[i] / floor[i]);
        text += "    " + side + "/floor pair by pair: " + spread(ratios) + "\n";
      }
    }
    for (const std::string side : {"ours", "before"}) {
      const std::vector<double> waits = pooled(side + "_paced", "display_delay_ms");
      if (waits.empty()) continue;
      char line[160];
      std::snprintf(line, sizeof line,
                    "  paced lines, every line's wait to show (ms), %s: median %.3g, p99 %.3g, max "
                    "%.3g (%zu lines)\n",
                    side.c_str(), median(waits), percentile(waits, 99), percentile(waits, 100),
                    waits.size());
      text += line;
    }
    text += "(floor: plain Tk; for hls and mp4, yt-dlp alone into a pipe)\n";
    std::printf("\n%s", text.c_str());
    std::ofstream(options_.out_dir + "/spread.txt") << text;
  }

  const SuitePaths& paths_;
  const SuiteOptions& options_;
  std::ofstream log_;
  std::map<std::string, Series> series_;
  int failures_ = 0;
  // Declared before server_ on purpose to keep: members are destroyed in reverse order, so if an
  // exception ends the suite early, the server object goes before the folder it serves.
  std::optional<ScratchDir> sites_;
  std::optional<ChildProcess> server_;
  std::string hls_url_, mp4_url_;
};

}  // namespace

// The folder is created first because the Suite constructor opens runs.txt in it.
int run_suite(const SuitePaths& paths, const SuiteOptions& options) {
  fs::create_directories(options.out_dir);
  return Suite(paths, options).run();
}

}  // namespace brelquin::bench
