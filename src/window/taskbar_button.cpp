// The taskbar button: its hints (the themed icon, and the progress the job
// row shows), and a request for attention when a verdict
// comes while the user looks elsewhere, withdrawn as soon as the window has
// the focus again.
#include "x11/toplevel_hints.h"
#include "window/ririv_ido.h"

namespace brelquin {

void RIRIV_IDO::watch_taskbar_button() {
  hints_ = std::make_unique<x11::ToplevelHints>(Tk_MainWindow(tk_.raw()), THEME_ICON_NAME);
  // Every widget of the window carries the binding tag ".", so this sees
  // the focus arriving anywhere in it.
  const std::string focus_in = command([this] {
    if (hints_->urgent()) hints_->set_urgent(false);
  });
  tk_.call({"bind", ".", "<FocusIn>", tk::Obj::text("+" + focus_in)});
}

void RIRIV_IDO::ask_for_attention() { hints_->set_urgent(true); }

void RIRIV_IDO::show_on_taskbar(const RunningJobs::Progress& progress) {
  using Kind = RunningJobs::Progress::Kind;
  switch (progress.kind) {
    case Kind::none: hints_->show_progress(x11::TaskbarProgress::none()); return;
    case Kind::pulse: hints_->show_progress(x11::TaskbarProgress::pulse()); return;
    case Kind::percent: hints_->show_progress(x11::TaskbarProgress::at(progress.percent)); return;
  }
}

}  // namespace brelquin
