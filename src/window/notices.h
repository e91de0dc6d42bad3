// The window's side of the desktop's notices: the taskbar button (its
// hints, the progress the job row shows, a request for attention), and a
// verdict as a desktop notice when the user looks elsewhere. The notice
// leads back: a click on it brings the window to the front, and a
// download's offers to show its file or folder. UI thread only.
#pragma once

#include "jobs/job_report.h"
#include "jobs/running_jobs.h"
#include "tk/interp.h"
#include "tk/ui_channel.h"

#include <functional>
#include <memory>
#include <string>

namespace brelquin {

namespace x11 {
class ToplevelHints;
}

class Notices {
 public:
  // `channel` hands a click on a notice to the UI thread; once it refuses
  // work (the window gone), a click does nothing.
  Notices(tk::Interp tk, std::shared_ptr<tk::UiChannel> channel);
  ~Notices();
  Notices(const Notices&) = delete;
  Notices& operator=(const Notices&) = delete;

  // The taskbar button's hints, and the urgency withdrawn as soon as the
  // window has the focus again.
  void watch_taskbar_button();
  void show_on_taskbar(const RunningJobs::Progress& progress);
  // When the user looks elsewhere: the verdict, as the status line shows
  // it, in a desktop notice, and the taskbar button asking for attention.
  void notify_if_unseen(const Verdict& verdict);

 private:
  // The window does not have the focus, or is iconified.
  bool unseen() const;
  // The window de-iconified, raised and activated through the window
  // manager: what a click on its notice asks for.
  void bring_to_front();
  // The same for another thread (the notifier's).
  std::function<void()> bring_to_front_from_elsewhere();

  tk::Interp tk_;
  std::shared_ptr<tk::UiChannel> channel_;
  std::unique_ptr<x11::ToplevelHints> hints_;  // what the taskbar button shows
  std::string focus_in_command_;
};

}  // namespace brelquin
