// Handing a job to its own thread, with what it needs of the window.
#include "jobs/job_thread.h"
#include "window/riri_vido.h"
#include "window/window_job_report.h"

namespace brelquin {

void RIRIV_IDO::_run_in_thread(std::function<void()> func) { run_detached(std::move(func)); }

WindowJobReport RIRIV_IDO::job_report() { return WindowJobReport(pump_->channel(), *this); }

}  // namespace brelquin
