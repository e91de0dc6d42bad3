// A job's batch made ready for the output pane on the job thread: each run
// of pane lines joined into one text in Tcl's form, so the UI thread only
// inserts it. The window's share of a batch's cost stays on the UI thread
// and nothing else.
#pragma once

#include "jobs/output_batch.h"

#include <string>
#include <vector>

namespace brelquin {

class PreparedBatch {
 public:
  explicit PreparedBatch(OutputBatch batch);

  const OutputBatch& batch() const { return batch_; }
  // For group `index` of pane lines: the lines, each ending in "\n", in
  // Tcl's form. Empty for groups of rows.
  const std::string& pane_text(std::size_t index) const { return pane_texts_[index]; }

 private:
  OutputBatch batch_;
  std::vector<std::string> pane_texts_;  // one per group of batch_
};

}  // namespace brelquin
