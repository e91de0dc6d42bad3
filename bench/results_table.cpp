/*
 * Turns pairs of figures into an aligned text table with a verdict per row. A Target holds a rule
 * and its limit, and gives both the wording of the rule and the yes or no for a pair. ratio_row
 * formats its cells at once and stores them as strings; render later measures the columns and pads
 * them. NaN stands for a figure that could not be had and shows as "-".
 */
#include "results_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brelquin::bench {
namespace {

// Keeps about three digits for middling sizes: 1234.6 becomes "1235", 12.34 becomes "12.3" and
// 1.234 becomes "1.23". The size is taken without its sign.
std::string format(double value) {
  if (std::isnan(value)) return "-";
  char text[32];
  const double size = std::fabs(value);
  std::snprintf(text, sizeof text, size >= 1000 ? "%.0f" : size >= 10 ? "%.1f" : "%.2f", value);
  return text;
}

// A floor of zero has no ratio, so it shows "-" as a missing figure does.
std::string format_ratio(double ours, double floor) {
  if (std::isnan(ours) || std::isnan(floor) || floor == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ours / floor);
  return text;
}

// %g drops trailing zeros, so a limit of 2.0 reads "2" and 1.5 stays "1.5".
std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

Target Target::at_most_ratio(double ratio) { return {Kind::most_ratio, ratio, ""}; }
Target Target::at_least_ratio(double ratio) { return {Kind::least_ratio, ratio, ""}; }
Target Target::at_most_more(double margin, std::string unit) {
  return {Kind::most_more, margin, std::move(unit)};
}
Target Target::below(double limit, std::string unit) { return {Kind::below, limit, std::move(unit)}; }
Target Target::at_least(double limit, std::string unit) {
  return {Kind::least, limit, std::move(unit)};
}
Target Target::none() { return {Kind::none, 0, ""}; }

std::string Target::text() const {
  const std::string value = number_text(value_);
  switch (kind_) {
    case Kind::most_ratio: return "<= " + value + "x floor";
    case Kind::least_ratio: return ">= " + value + "x floor";
    case Kind::most_more: return "<= floor + " + value + " " + unit_;
    case Kind::below: return "< " + value + " " + unit_;
    // The unit follows the number directly here, unlike in the other cases with a unit.
    case Kind::least: return ">= " + value + unit_;
    case Kind::none: return "-";
  }
  return "-";
}

std::string Target::met(double ours, double floor) const {
  if (kind_ == Kind::none || std::isnan(ours)) return "-";
  // These kinds compare against the floor and can't be judged without it; below and least still
  // get a verdict when the floor is missing.
  const bool needs_floor = kind_ == Kind::most_ratio || kind_ == Kind::least_ratio ||
                           kind_ == Kind::most_more;
  if (needs_floor && std::isnan(floor)) return "-";
  bool ok = false;
  // Compares the unrounded figures, so a row can say "NO" though its printed cells look equal.
  // With a ratio of 1.5 and a floor of 200 the limit is 300: 290 passes and 301 does not.
  switch (kind_) {
    case Kind::most_ratio: ok = ours <= value_ * floor; break;
    case Kind::least_ratio: ok = ours >= value_ * floor; break;
    case Kind::most_more: ok = ours <= floor + value_; break;
    case Kind::below: ok = ours < value_; break;
    case Kind::least: ok = ours >= value_; break;
    case Kind::none: break;
  }
  return ok ? "yes" : "NO";
}

void ResultsTable::ratio_row(const std::string& workload, double ours, double floor,
                             const Target& target) {
  rows_.push_back({workload, format(ours), format(floor), format_ratio(ours, floor), target.text(),
                   target.met(ours, floor)});
}

std::string ResultsTable::render() const {
  std::vector<std::vector<std::string>> all = {
      {"workload", "ours", "floor", "ratio", "target", "met?"}};
  all.insert(all.end(), rows_.begin(), rows_.end());
  // Sized by the heading, so a stored row must not have more cells than it.
  std::vector<std::size_t> widths(all.front().size(), 0);
  for (const auto& row : all)
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());

  std::string text;
  const auto add_row = [&](const std::vector<std::string>& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      text += i == 0 ? "| " : " | ";
      // Numbers line up on the right, words on the left.
      const std::string pad(widths[i] - row[i].size(), ' ');
      text += (i >= 1 && i <= 3) ? pad + row[i] : row[i] + pad;
    }
    text += " |\n";
  };
  add_row(all.front());
  // The dashes go through add_row like any row, which gives the separator line a Markdown table
  // needs.
  std::vector<std::string> rule;
  for (std::size_t width : widths) rule.push_back(std::string(width, '-'));
  add_row(rule);
  for (std::size_t i = 1; i < all.size(); ++i) add_row(all[i]);
  return text;
}

}  // namespace brelquin::bench
