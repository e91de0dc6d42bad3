// What every benchmark run reports: "key=value" lines on standard output,
// read back by the suite. Plus the few statistics the suite needs.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace brelquin::bench {

using Figures = std::map<std::string, std::string>;

// Prints one "key=value" line (and flushes, so a run that dies later still
// leaves what it had measured).
void report(const std::string& key, double value);
void report(const std::string& key, const std::string& value);
// Numbers joined by ",", for sample lists.
void report(const std::string& key, const std::vector<double>& values);

// The "key=value" lines of a run's output; other lines are ignored.
Figures parse_figures(std::string_view output);
// A figure as a number; NaN when missing or not a number.
double number(const Figures& figures, const std::string& key);
// A comma-separated sample list; empty when missing.
std::vector<double> numbers(const Figures& figures, const std::string& key);

double median(std::vector<double> values);
// Nearest-rank percentile (p in 0..100) of `values`; NaN when empty.
double percentile(std::vector<double> values, double p);

// Resident set size of `pid` in KiB (VmRSS), or -1 when unreadable.
long resident_kib(pid_t pid);

// A summed field of /proc/PID/smaps_rollup (e.g. "Pss", "Private_Dirty"),
// in KiB; -1 when unreadable.
long smaps_rollup_kib(pid_t pid, const std::string& field);

// CPU time (user + system, all threads) of process `pid` so far, in ms;
// NaN when unreadable.
double cpu_ms_of(pid_t pid);
// The X server of $DISPLAY when it runs here (its lock file names it), else -1.
pid_t x_server_pid();

}  // namespace brelquin::bench
