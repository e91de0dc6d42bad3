// The taskbar button's share of the jobs: a pulse while a job runs without a
// percentage, a download's latest percentage, nothing once no job runs; and
// a request for attention when a verdict comes while the user looks
// elsewhere, withdrawn as soon as the window has the focus again.
#include "x11/toplevel_hints.h"
#include "window/ririv_ido.h"

namespace brelquin {

using x11::TaskbarProgress;

void RIRIV_IDO::watch_taskbar_button() {
  hints_ = std::make_unique<x11::ToplevelHints>(Tk_MainWindow(tk_.raw()), THEME_ICON_NAME);
  // Every widget of the window carries the binding tag ".", so this sees
  // the focus arriving anywhere in it.
  const std::string focus_in = command([this] {
    if (hints_->urgent()) hints_->set_urgent(false);
  });
  tk_.call({"bind", ".", "<FocusIn>", tk::Obj::text("+" + focus_in)});
}

void RIRIV_IDO::job_started() {
  ++running_jobs_;
  hints_->show_progress(TaskbarProgress::pulse());
}

void RIRIV_IDO::job_progressed(int percent) { hints_->show_progress(TaskbarProgress::at(percent)); }

void RIRIV_IDO::job_ended() {
  if (running_jobs_ > 0) --running_jobs_;
  // The jobs still running have shown no percentage since this one's last.
  hints_->show_progress(running_jobs_ > 0 ? TaskbarProgress::pulse() : TaskbarProgress::none());
}

void RIRIV_IDO::clear_taskbar_progress() { hints_->show_progress(TaskbarProgress::none()); }

void RIRIV_IDO::ask_for_attention() { hints_->set_urgent(true); }

}  // namespace brelquin
