// The status line and its spinner. At most one tick is ever pending: a start
// or stop cancels the pending one, so the mark turns once per interval
// however starts and stops follow each other.
#include "window/status_line.h"

#include "text/unicode.h"
#include "window/widget_paths.h"

#include <exception>

namespace brelquin {

using tk::Obj;

StatusLine::~StatusLine() { cancel_timer(); }

tk::Words StatusLine::packing() const {
  return {"-side", "top", "-fill", "x", "-padx", Obj::number(scale_.px(PADX)), "-pady",
          Obj::list({Obj::number(scale_.px(PAD_ABOVE)), Obj::number(scale_.px(PAD_BELOW))})};
}

void StatusLine::build(const Obj& font) {
  const tk::Words packing = this->packing();
  tk_.call({"label", widget::status_lbl, "-text", "", "-font", font, "-fg", COLOR_INFO, "-anchor",
            "w", "-justify", "left"});
  tk::Words pack{"pack", widget::status_lbl};
  pack.insert(pack.end(), packing.begin(), packing.end());
  tk_.call(pack);
  running_ = false;
  ticks_ = 0;
  base_.clear();
}

void StatusLine::set(std::string_view text, std::string_view color) {
  const Obj label(widget::status_lbl);
  const Obj colour = Obj::text(color);
  try {
    tk_.call({label, "configure", "-text", Obj::text(text), "-fg", colour});
  } catch (const tk::TclError&) {
    tk_.call({label, "configure", "-text", Obj::text(safe_text(text)), "-fg", colour});
  }
}

void StatusLine::start_spinner(std::string_view base_text) {
  cancel_timer();
  base_ = std::string(base_text);
  ticks_ = 0;
  running_ = true;
  tick();
}

void StatusLine::tick() {
  if (!running_) return;
  const char* frame = SPINNER_FRAMES[ticks_ % 4];
  ++ticks_;
  set(base_ + " " + frame, COLOR_INFO);
  cancel_timer();
  timer_ = Tcl_CreateTimerHandler(SPINNER_INTERVAL_MS, on_timer, this);
  ++pending_ticks_;
}

void StatusLine::stop_spinner(std::string_view final_text, std::string_view color) {
  running_ = false;
  cancel_timer();
  if (!final_text.empty()) set(final_text, color);
}

void StatusLine::show_verdict(const Verdict& verdict) {
  // A job stopped, or one that found its work done already, is neither a
  // success nor a failure: it ends in the neutral colour.
  const std::string_view color = verdict.success ? COLOR_OK
                                 : verdict.failed() ? COLOR_ERROR
                                                    : COLOR_INFO;
  stop_spinner(verdict.text, color);
}

void StatusLine::cancel_timer() {
  if (timer_) {
    Tcl_DeleteTimerHandler(timer_);
    --pending_ticks_;
  }
  timer_ = nullptr;
}

// A failing tick ends the spinner's chain, reported like that of any
// failing callback.
void StatusLine::on_timer(ClientData data) {
  auto* line = static_cast<StatusLine*>(data);
  line->timer_ = nullptr;
  --line->pending_ticks_;
  try {
    line->tick();
  } catch (const std::exception& error) {
    line->tk_.report_in_background(error);
  }
}

}  // namespace brelquin
