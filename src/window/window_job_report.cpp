#include "window/window_job_report.h"

#include "window/prepared_batch.h"
#include "window/ririv_ido.h"

namespace brelquin {

bool WindowJobReport::show_line(const std::string& line) {
  return ui_->run([&] { window_->_log_append_line(line); });
}

bool WindowJobReport::show_batch(OutputBatch batch) {
  const std::optional<int> percent = batch.progress();
  // Joining and converting the text is the costly part: it stays on the
  // job's thread.
  const PreparedBatch prepared(std::move(batch));
  return ui_->run([&] {
    window_->_apply_batch(prepared);
    if (percent) window_->_job_progressed(job_, *percent);
  });
}

bool WindowJobReport::show_verdict(int rc, const VerdictRule& rule) {
  return ui_->run([&] { window_->_finish_job(job_, rc, rule); });
}

}  // namespace brelquin
