// The whole benchmark: every workload for the program and for its plain
// Tcl/Tk floor, interleaved run by run so a noisy machine hits both alike,
// medians over the repetitions, one table.
#pragma once

#include <string>

namespace brelquin::bench {

struct SuitePaths {
  std::string self;        // this executable, for the in-process runs
  std::string brelquin;    // the real program, for start-up
  std::string generator;   // the yt-dlp stand-in
  std::string wish;
  std::string floor_tcl;
  std::string window_tcl;
  std::string yt_dlp;          // the real one, for the downloads
  std::string make_sites;      // make_download_sites.sh
  std::string serve_http;      // the loopback HTTP server of the end-to-end tests
  // An earlier build to compare with, run by run: its brelquin_bench and
  // brelquin (both empty: no comparison).
  std::string before_self;
  std::string before_brelquin;
};

struct SuiteOptions {
  int repetitions = 5;
  long stream_lines = 200'000;
  // A line every pace_us, as a download's progress comes: how long each
  // takes to show.
  long paced_lines = 4000;
  long pace_us = 500;
  long listing_rows = 20'000;
  int rss_delay_ms = 1000;
  bool screenshots = true;
  bool downloads = true;        // the real downloads through the window and alone
  long hls_fragments = 2000;
  long mp4_mib = 500;
  std::string only;     // workloads to run, comma-separated (startup,stream_lf,...,hls,mp4); empty: all
  std::string out_dir;  // screenshots, raw figures, the table
};

// Runs everything and prints the table. Returns 0 when every run worked
// (whether or not the targets were met), 1 otherwise.
int run_suite(const SuitePaths& paths, const SuiteOptions& options);

}  // namespace brelquin::bench
