// The format list and its rows: the listbox of formats a listing found,
// and behind each entry the row it came from, whose format ID appears
// nowhere on screen. UI thread only.
#pragma once

#include "jobs/format_row.h"
#include "jobs/output_batch.h"
#include "tk/interp.h"

#include <string>
#include <vector>

namespace brelquin {

class FormatList {
 public:
  explicit FormatList(tk::Interp tk) : tk_(tk) {}

  // Makes the caption, the list and its scroll bar: `lines` high, with
  // `padx` and `pady` around its frame and `caption_padx` before its caption.
  void build(const tk::Obj& caption_padx, const tk::Obj& padx, const tk::Obj& pady, long lines);

  // A batch's run of rows, at the end, in one insert where the toolkit
  // takes it.
  void append_group(const OutputBatch::Group& group);
  void clear();
  // The format ID of the selected entry; empty without a selection.
  std::string selected_id() const;

  // One per entry, in the same order.
  const std::vector<FormatRow>& rows() const { return rows_; }

 private:
  // The row keeps the line as read even when the list shows its safe form.
  void insert_with_fallback(const std::string& fmt_id, const std::string& line);

  tk::Interp tk_;
  std::vector<FormatRow> rows_;
};

}  // namespace brelquin
