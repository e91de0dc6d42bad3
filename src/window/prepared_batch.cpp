/*
 * Turns a batch into texts ready to insert, index for index with its groups; row groups get an
 * empty string to keep the two aligned.
 */
#include "window/prepared_batch.h"

#include "tk/tcl_lines.h"

namespace brelquin {

PreparedBatch::PreparedBatch(OutputBatch batch) : batch_(std::move(batch)) {
  pane_texts_.reserve(batch_.groups().size());
  for (const OutputBatch::Group& group : batch_.groups())
    pane_texts_.push_back(group.kind == OutputBatch::Kind::pane_line ? tk::tcl_lines(group.texts)
                                                                     : std::string());
}

}  // namespace brelquin
