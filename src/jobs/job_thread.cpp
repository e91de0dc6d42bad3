/*
 * Runs a function on its own thread behind a catch-all, because an exception leaving a
 * std::thread's function would end the whole program.
 */
#include "jobs/job_thread.h"

#include "text/failure_report.h"

#include <exception>
#include <thread>

namespace brelquin {

void run_detached(std::function<void()> func) {
  std::thread([func = std::move(func)] {
    try {
      func();
    } catch (const std::exception& error) {
      report_failure("a job ended unexpectedly: " + describe(error));
    } catch (...) {
      report_failure("a job ended unexpectedly");
    }
  }).detach();
}

}  // namespace brelquin
