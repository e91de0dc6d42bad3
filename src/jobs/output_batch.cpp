/*
 * Appends each item to the last group, or opens a new one when the kind changes: line, line, row,
 * line gives three groups.
 */
#include "jobs/output_batch.h"

namespace brelquin {

OutputBatch::Group& OutputBatch::group_of(Kind kind) {
  if (groups_.empty() || groups_.back().kind != kind) groups_.push_back(Group{kind, {}, {}});
  return groups_.back();
}

void OutputBatch::add_pane_line(std::string line) {
  group_of(Kind::pane_line).texts.push_back(std::move(line));
}

void OutputBatch::add_row(std::string fmt_id, std::string line) {
  Group& group = group_of(Kind::format_row);
  group.ids.push_back(std::move(fmt_id));
  group.texts.push_back(std::move(line));
}

}  // namespace brelquin
