// brelquin_bench: the performance benchmark and its single runs.
//   brelquin_bench suite [--reps N] [--lines N] [--rows N] [--rss-delay-ms N]
//                        [--fragments N] [--mp4-mib N] [--no-downloads]
//                        [--before BUILD_DIR] [--only WORKLOAD,...] [--out DIR]
//                        [--no-shots] [--smoke]
//   brelquin_bench ours-stream --generator PATH --count N --ending n|r [--shots DIR]
//                              [--pace-us N]
//   brelquin_bench ours-listing --generator PATH --count N
//   brelquin_bench ours-download --yt-dlp PATH --url URL
//   brelquin_bench alone-download --yt-dlp PATH --url URL
//   brelquin_bench startup [--rss-delay-ms N] -- PROGRAM [ARGS...]
// Needs an X display. Single runs print "key=value" lines; the suite prints
// the table and every figure's spread. --before: the build folder of an
// earlier tree (its bench/brelquin_bench, with this version's bench
// sources, and its brelquin), run beside ours run by run. --smoke: tiny
// workloads, one repetition, no pictures (a check that everything runs,
// not a measurement).
#include "alone_download.h"
#include "ours_run.h"
#include "startup_probe.h"
#include "suite.h"

#include "app/tool_location.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace brelquin::bench;

// A cursor over the command line words. The subcommand name and its options are taken from the
// same object, so whichever function main calls carries on right after the name.
struct Arguments {
  std::vector<std::string> words;
  std::size_t next = 0;

  bool more() const { return next < words.size(); }
  // The returned reference points into words, which is not changed after construction, so it stays
  // valid while later words are taken. With "suite --reps" the error reads "missing argument after
  // --reps".
  const std::string& take() {
    if (!more()) throw std::runtime_error("missing argument after " + words.back());
    return words[next++];
  }
  // Takes a whole decimal number from 0 up. strtol stops at the first character it can't use, so a
  // leftover such as the "x" in "12x" is refused, as are "" and "-1".
  long take_number() {
    const std::string& text = take();
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0) throw std::runtime_error("not a count: " + text);
    return value;
  }
};

std::string self_path() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

int suite(Arguments& args) {
  SuiteOptions options;
  std::string before;
  options.out_dir = std::filesystem::current_path().string() + "/bench-results";
  while (args.more()) {
    const std::string& option = args.take();
    if (option == "--reps") options.repetitions = static_cast<int>(args.take_number());
    else if (option == "--lines") options.stream_lines = args.take_number();
    else if (option == "--rows") options.listing_rows = args.take_number();
    else if (option == "--rss-delay-ms") options.rss_delay_ms = static_cast<int>(args.take_number());
    else if (option == "--out") options.out_dir = std::filesystem::absolute(args.take()).string();
    else if (option == "--no-shots") options.screenshots = false;
    else if (option == "--no-downloads") options.downloads = false;
    else if (option == "--only") options.only = args.take();
    else if (option == "--fragments") options.hls_fragments = args.take_number();
    else if (option == "--mp4-mib") options.mp4_mib = args.take_number();
    else if (option == "--before") before = std::filesystem::absolute(args.take()).string();
    else if (option == "--smoke") {
      options.repetitions = 1;
      options.stream_lines = 3000;
      options.listing_rows = 300;
      options.rss_delay_ms = 100;
      options.screenshots = false;
      options.hls_fragments = 20;
      options.paced_lines = 100;
      options.mp4_mib = 4;
    } else throw std::runtime_error("unknown option " + option);
  }
  const std::string source = BENCH_SOURCE_DIR;
  SuitePaths paths{self_path(), BENCH_BRELQUIN, BENCH_GENERATOR, BENCH_WISH,
                   source + "/floor.tcl", source + "/window.tcl",
                   brelquin::which_first(brelquin::YT_DLP_CANDIDATES).value_or("yt-dlp"),
                   source + "/make_download_sites.sh", BENCH_SERVE_HTTP};
  if (!before.empty()) {
    paths.before_self = before + "/bench/brelquin_bench";
    paths.before_brelquin = before + "/brelquin";
  }
  return run_suite(paths, options);
}

int ours(Arguments& args, const char* argv0, bool listing) {
  OursOptions options;
  while (args.more()) {
    const std::string& option = args.take();
    if (option == "--generator") options.generator = args.take();
    else if (option == "--count") options.count = args.take_number();
    else if (option == "--ending") options.ending = args.take() == "r" ? '\r' : '\n';
    else if (option == "--shots") options.shots_folder = args.take();
    else if (option == "--pace-us") options.pace_us = args.take_number();
    else throw std::runtime_error("unknown option " + option);
  }
  if (options.generator.empty()) throw std::runtime_error("--generator is needed");
  return listing ? run_ours_listing(argv0, options) : run_ours_stream(argv0, options);
}

// ours-download and alone-download.
int download(Arguments& args, const char* argv0, bool alone) {
  std::string yt_dlp, url;
  while (args.more()) {
    const std::string& option = args.take();
    if (option == "--yt-dlp") yt_dlp = args.take();
    else if (option == "--url") url = args.take();
    else throw std::runtime_error("unknown option " + option);
  }
  if (yt_dlp.empty() || url.empty()) throw std::runtime_error("--yt-dlp and --url are needed");
  return alone ? run_alone_download(yt_dlp, url) : run_ours_download(argv0, yt_dlp, url);
}

int startup(Arguments& args, const char* argv0) {
  int rss_delay_ms = 1000;
  while (args.more()) {
    const std::string& option = args.take();
    if (option == "--rss-delay-ms") rss_delay_ms = static_cast<int>(args.take_number());
    else if (option == "--") break;
    else throw std::runtime_error("unknown option " + option);
  }
  // What follows "--" is the command, even words that begin with dashes. In "startup
  // --rss-delay-ms 200 -- wish a.tcl", next is 4 after the loop, which leaves "wish" and "a.tcl".
  // Without "--" the loop uses up the words and the command is empty.
  const std::vector<std::string> command(args.words.begin() + static_cast<long>(args.next),
                                         args.words.end());
  if (command.empty()) throw std::runtime_error("startup needs a command after --");
  return run_startup_probe(argv0, command, rss_delay_ms);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args{{argv + 1, argv + argc}};
  try {
    const std::string what = args.more() ? args.take() : "";
    if (what == "suite") return suite(args);
    if (what == "ours-stream") return ours(args, argv[0], false);
    if (what == "ours-listing") return ours(args, argv[0], true);
    if (what == "ours-download") return download(args, argv[0], false);
    if (what == "alone-download") return download(args, argv[0], true);
    if (what == "startup") return startup(args, argv[0]);
    std::fprintf(stderr,
                 "usage: brelquin_bench suite|ours-stream|ours-listing|ours-download|"
                 "alone-download|startup ...\n");
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "brelquin_bench: %s\n", error.what());
    return 1;
  }
}
