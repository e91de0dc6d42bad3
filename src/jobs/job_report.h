// How a running job shows what it does, without knowing what shows it: the
// window implements this on the UI thread, a test with a plain recorder.
#pragma once

#include "jobs/output_batch.h"

#include <cstddef>
#include <functional>
#include <string>

namespace brelquin {

// A job's last word in the status line.
struct Verdict {
  std::string text;
  bool success;
  std::string address = {};  // what the job worked on; empty for the update
  std::string file = {};     // the file a download ended with, as yt-dlp named it; else empty
  std::string folder = {};   // the folder a download saves into; else empty
  bool stopped = false;      // the user stopped the job: neither success nor failure
  // The job ended well but did nothing the user asked for (the file was
  // already there): neither success nor failure either.
  bool nothing_done = false;

  bool failed() const { return !success && !stopped && !nothing_done; }
};

// The verdict for exit status `rc` (-1 when the run failed), given how many
// format rows the list holds when the job ends.
using VerdictRule = std::function<Verdict(int rc, std::size_t listed_rows)>;

class JobReport {
 public:
  virtual ~JobReport() = default;

  // Each call is made on the job's thread and returns once its update has
  // been shown, so a child that writes faster than the window draws is
  // paced by it. False means nothing can be shown any more (the window is
  // gone) and nothing was; a failure to show is thrown.

  // One line for the output pane.
  virtual bool show_line(const std::string& line) = 0;
  // The pane lines and format rows of one read, in order.
  virtual bool show_batch(OutputBatch batch) = 0;
  // The verdict `rule` gives for `rc` and the rows listed at that moment.
  virtual bool show_verdict(int rc, const VerdictRule& rule) = 0;
};

}  // namespace brelquin
