/*
 * Joins each group's pane lines into one string and converts it only where it is not yet in Tcl's
 * form.
 */
#include "window/prepared_batch.h"

#include "tk/tcl_text.h"

namespace brelquin {

PreparedBatch::PreparedBatch(OutputBatch batch) : batch_(std::move(batch)) {
  pane_texts_.reserve(batch_.groups().size());
  for (const OutputBatch::Group& group : batch_.groups()) {
    std::string joined;
    if (group.kind == OutputBatch::Kind::pane_line) {
      std::size_t size = 0;
      for (const std::string& text : group.texts) size += text.size() + 1;
      joined.reserve(size);
      for (const std::string& text : group.texts) {
        joined += text;
        joined += '\n';
      }
      if (!tk::is_tcl_ready(joined)) joined = tk::to_tcl_utf(joined);
    }
    // Row groups push an empty string, so an index means the same group in both vectors.
    pane_texts_.push_back(std::move(joined));
  }
}

}  // namespace brelquin
