/*
 * Carries measurements between processes as text and boils them down to statistics. A run prints
 * its figures as lines, the suite parses them back into a map and converts single entries to
 * numbers or sample lists. The process readers take their values from /proc and the X lock file.
 * Nothing here reports trouble by throwing: a missing value comes back as NaN, -1 or an empty
 * list, and the statistics drop NaN before they sort.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include <unistd.h>

namespace brelquin::bench {

// Keeps six significant digits, so 1234567 prints as 1.23457e+06. NaN prints as "nan", which
// number() reads back as NaN.
void report(const std::string& key, double value) {
  std::printf("%s=%.6g\n", key.c_str(), value);
  std::fflush(stdout);
}

void report(const std::string& key, const std::string& value) {
  std::printf("%s=%s\n", key.c_str(), value.c_str());
  std::fflush(stdout);
}

// Four significant digits per sample: 12.3456 becomes 12.35. An empty list still prints "key=",
// which numbers() turns back into an empty list.
void report(const std::string& key, const std::vector<double>& values) {
  std::string joined;
  char number[32];
  for (double value : values) {
    std::snprintf(number, sizeof number, "%.4g", value);
    if (!joined.empty()) joined += ',';
    joined += number;
  }
  report(key, joined);
}

Figures parse_figures(std::string_view output) {
  Figures figures;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    // The last line may lack its newline; it then runs to the end of the output.
    if (end == std::string_view::npos) end = output.size();
    const std::string_view line = output.substr(start, end - start);
    const std::size_t equals = line.find('=');
    // Only lowercase letters, digits and '_' may stand before the first '=', which keeps most
    // ordinary messages out: "ui_events=12" passes, "Error x=1" and "=5" do not.
    const bool is_key = equals != std::string_view::npos && equals > 0 &&
                        std::all_of(line.begin(), line.begin() + equals, [](char c) {
                          return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
                        });
    // The value keeps any further '='. A key seen twice keeps its last value.
    if (is_key) figures[std::string(line.substr(0, equals))] = line.substr(equals + 1);
    start = end + 1;
  }
  return figures;
}

double number(const Figures& figures, const std::string& key) {
  const auto found = figures.find(key);
  if (found == figures.end() || found->second.empty()) return std::nan("");
  char* end = nullptr;
  const double value = std::strtod(found->second.c_str(), &end);
  // The whole text must be a number: "3.5x" gives NaN, not 3.5.
  return *end == '\0' ? value : std::nan("");
}

std::vector<double> numbers(const Figures& figures, const std::string& key) {
  std::vector<double> values;
  const auto found = figures.find(key);
  if (found == figures.end()) return values;
  std::stringstream stream(found->second);
  std::string item;
  while (std::getline(stream, item, ','))
    if (!item.empty()) values.push_back(std::strtod(item.c_str(), nullptr));
  return values;
}

double median(std::vector<double> values) {
  // NaN has no place in an ordering, so std::sort needs it gone first. An even count averages the
  // middle two: {4, 1, 3, 2} gives 2.5.
  std::erase_if(values, [](double value) { return std::isnan(value); });
  if (values.empty()) return std::nan("");
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

double percentile(std::vector<double> values, double p) {
  std::erase_if(values, [](double value) { return std::isnan(value); });
  if (values.empty()) return std::nan("");
  std::sort(values.begin(), values.end());
  // With 5 values and p = 50 the rank is ceil(2.5) = 3, so index 2. p = 0 gives rank 0 and is held
  // at the first value; p = 100 gives the maximum.
  const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
  const std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
  return values[std::min(index, values.size() - 1)];
}

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

long smaps_rollup_kib(pid_t pid, const std::string& field) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  // The colon makes the match exact: "Pss" must not pick up a line such as "Pss_Anon:".
  const std::string key = field + ":";
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  }
  return -1;
}

double cpu_ms_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(file, stat)) return std::nan("");
  // The name in parentheses may hold spaces: count fields after it.
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return std::nan("");
  // Skips ") ", so the first word read is field 3.
  std::stringstream fields(stat.substr(name_end + 2));
  std::string field;
  double ticks = 0;
  // Fields 3.. follow the name; utime and stime are fields 14 and 15.
  for (int number = 3; number <= 15 && fields >> field; ++number)
    if (number >= 14) ticks += std::strtod(field.c_str(), nullptr);
  // At 100 ticks per second, 25 ticks are 250 ms.
  return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

pid_t x_server_pid() {
  const char* display = std::getenv("DISPLAY");
  // A display with a host name before the colon is turned away, as its server's pid would mean
  // nothing here.
  if (!display || display[0] != ':') return -1;
  // Stops at the dot, so ":1.0" leads to /tmp/.X1-lock.
  const long number = std::strtol(display + 1, nullptr, 10);
  std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
  long pid = -1;
  if (!(lock >> pid)) return -1;
  return static_cast<pid_t>(pid);
}

}  // namespace brelquin::bench
