// The status line and its spinner. At most one tick is ever pending: a start
// or stop cancels the pending one, so the mark turns once per interval
// however starts and stops follow each other.
#include "window/ririv_ido.h"

#include "text/unicode.h"

namespace brelquin {

using tk::Obj;

void RIRIV_IDO::_set_status(std::string_view text, std::string_view color) {
  const Obj label(widget::status_lbl);
  const Obj colour = Obj::text(color);
  try {
    tk_.call({label, "configure", "-text", Obj::text(text), "-fg", colour});
  } catch (const tk::TclError&) {
    tk_.call({label, "configure", "-text", Obj::text(safe_text(text)), "-fg", colour});
  }
}

void RIRIV_IDO::_start_spinner(std::string_view base_text) {
  cancel_spin_timer();
  _spinner_base = std::string(base_text);
  _spinner_idx = 0;
  _spinner_running = true;
  _spin_tick();
}

void RIRIV_IDO::_spin_tick() {
  if (!_spinner_running) return;
  const char* frame = SPINNER_FRAMES[_spinner_idx % 4];
  ++_spinner_idx;
  _set_status(_spinner_base + " " + frame, COLOR_INFO);
  cancel_spin_timer();
  spin_timer_ = Tcl_CreateTimerHandler(SPINNER_INTERVAL_MS, on_spin_timer, this);
  ++pending_spin_ticks_;
}

void RIRIV_IDO::_stop_spinner(std::string_view final_text, std::string_view color) {
  _spinner_running = false;
  cancel_spin_timer();
  if (!final_text.empty()) _set_status(final_text, color);
}

void RIRIV_IDO::_show_verdict(const Verdict& verdict) {
  // A job stopped, or one that found its work done already, is neither a
  // success nor a failure: it ends in the neutral colour.
  const std::string_view color = verdict.success ? COLOR_OK
                                 : verdict.failed() ? COLOR_ERROR
                                                    : COLOR_INFO;
  _stop_spinner(verdict.text, color);
}

}  // namespace brelquin
