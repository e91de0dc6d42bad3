// The output pane: a text widget with its scroll bars, lines appended at
// the end, the end kept in view. UI thread only.
#pragma once

#include "jobs/output_batch.h"
#include "tk/interp.h"

#include <string>
#include <string_view>

namespace brelquin {

class OutputPane {
 public:
  explicit OutputPane(tk::Interp tk) : tk_(tk) {}

  // Makes the caption, the pane and its scroll bars: `lines` high, with
  // `padx` and `pady` around its frame and `caption_padx` before its caption.
  void build(const tk::Obj& caption_padx, const tk::Obj& padx, const tk::Obj& pady, long lines);

  // One line at the end, then the end scrolled into view.
  void append_line(std::string_view txt = "");
  // A batch's run of pane lines, `tcl_text` being the same lines, each
  // ending in "\n", in Tcl's form; not scrolled.
  void append_group(const OutputBatch::Group& group, const std::string& tcl_text);
  void scroll_to_end();
  void clear();

 private:
  tk::Interp tk_;
};

}  // namespace brelquin
