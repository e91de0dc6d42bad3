/*
 * Adding goes through group_of, and seal() then builds joined_tcl from each pane group's texts; a
 * line added later is missing there until seal() runs again.
 */
#include "window/update_batch.h"

#include "tk/tcl_text.h"

namespace brelquin {

// Only the last group can grow: line, line, row, line makes three groups, which keeps the order.
UpdateBatch::Group& UpdateBatch::group_of(Kind kind) {
  if (groups_.empty() || groups_.back().kind != kind) groups_.push_back(Group{kind, {}, {}, {}});
  return groups_.back();
}

void UpdateBatch::add_pane_line(std::string line) {
  group_of(Kind::pane_line).texts.push_back(std::move(line));
}

// ids[i] and texts[i] describe the same row.
void UpdateBatch::add_row(std::string fmt_id, std::string line) {
  Group& group = group_of(Kind::format_row);
  group.ids.push_back(std::move(fmt_id));
  group.texts.push_back(std::move(line));
}

void UpdateBatch::seal() {
  for (Group& group : groups_) {
    if (group.kind != Kind::pane_line) continue;
    std::size_t size = 0;
    // One more for the newline: "ab" and "" need 3 + 1 = 4 bytes.
    for (const std::string& text : group.texts) size += text.size() + 1;
    std::string joined;
    joined.reserve(size);
    for (const std::string& text : group.texts) {
      joined += text;
      joined += '\n';
    }
    group.joined_tcl = tk::is_tcl_ready(joined) ? std::move(joined) : tk::to_tcl_utf(joined);
  }
}

}  // namespace brelquin
