// Window updates a job made from one read of its child's output, carried to
// the UI thread together. Items keep the job's order; consecutive items of
// one kind form a group so each group costs one widget call.
#pragma once

#include <string>
#include <vector>

namespace brelquin {

class UpdateBatch {
 public:
  enum class Kind { pane_line, format_row };
  struct Group {
    Kind kind;
    std::vector<std::string> texts;   // pane lines, or rows' display lines
    std::vector<std::string> ids;     // format IDs, for rows only
    std::string joined_tcl;           // pane lines, each + "\n", in Tcl's form
  };

  void add_pane_line(std::string line);
  void add_row(std::string fmt_id, std::string line);
  // Prepares the groups for the UI thread (joins pane lines, converts text).
  void seal();

  bool empty() const { return groups_.empty(); }
  const std::vector<Group>& groups() const { return groups_; }
  void clear() { groups_.clear(); }

 private:
  Group& group_of(Kind kind);
  std::vector<Group> groups_;
};

}  // namespace brelquin
