// The benchmark's one table: workload | ours | floor | ratio | target | met?
#pragma once

#include <string>
#include <vector>

namespace brelquin::bench {

// What a figure of ours must do, alone or next to the floor's.
class Target {
 public:
  static Target at_most_ratio(double ratio);               // ours <= ratio * floor
  static Target at_least_ratio(double ratio);              // ours >= ratio * floor
  static Target at_most_more(double margin, std::string unit);  // ours <= floor + margin
  static Target below(double limit, std::string unit);     // ours < limit
  static Target at_least(double limit, std::string unit);  // ours >= limit
  static Target none();

  std::string text() const;
  // "yes", "NO", or "-" without a target or a figure.
  std::string met(double ours, double floor) const;

 private:
  enum class Kind { most_ratio, least_ratio, most_more, below, least, none };
  Target(Kind kind, double value, std::string unit)
      : kind_(kind), value_(value), unit_(std::move(unit)) {}
  Kind kind_;
  double value_;
  std::string unit_;
};

class ResultsTable {
 public:
  void ratio_row(const std::string& workload, double ours, double floor, const Target& target);
  void difference_row(const std::string& workload, double ours, double floor,
                      const Target& target) {
    ratio_row(workload, ours, floor, target);
  }
  void info_row(const std::string& workload, double ours, double floor) {
    ratio_row(workload, ours, floor, Target::none());
  }
  std::string render() const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace brelquin::bench
