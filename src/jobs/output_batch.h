// What a job made of one read of its child's output: pane lines and format
// rows in the job's order. Consecutive items of one kind form a group, so
// the window can show each group with one widget call. The read's latest
// download percentage rides along, so progress costs no hand-over of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brelquin {

class OutputBatch {
 public:
  enum class Kind { pane_line, format_row };
  struct Group {
    Kind kind;
    std::vector<std::string> texts;  // pane lines, or the rows' display lines
    std::vector<std::string> ids;    // format IDs, for rows only
  };

  void add_pane_line(std::string line);
  void add_row(std::string fmt_id, std::string line);
  // A later percentage of the same read replaces an earlier one.
  void set_progress(int percent) { progress_ = percent; }

  bool empty() const { return groups_.empty(); }
  const std::vector<Group>& groups() const { return groups_; }
  std::optional<int> progress() const { return progress_; }

 private:
  Group& group_of(Kind kind);
  std::vector<Group> groups_;
  std::optional<int> progress_;  // 0 to 100, when the read held a progress line
};

}  // namespace brelquin
