#include "window/drops.h"

#include "input/drop_target.h"
#include "window/widget_paths.h"

#include <exception>

namespace brelquin {
namespace {

using tk::Obj;

// Long enough for the window to show first, short enough that no hand can
// drag a link onto it before.
constexpr int DROP_SETUP_DELAY_MS = 250;

}  // namespace

Drops::Drops(tk::Interp tk) : tk_(tk) {}

Drops::~Drops() {
  if (setup_timer_) Tcl_DeleteTimerHandler(setup_timer_);
}

void Drops::accept_soon() {
  if (setup_timer_ || target_) return;
  setup_timer_ = Tcl_CreateTimerHandler(DROP_SETUP_DELAY_MS, on_setup_timer, this);
}

void Drops::accept() {
  // Without the extension installed the window works as ever, without drops.
  target_ = DropTarget::accept_text_drops(tk_, ".",
                                          [this](const Obj& text) { take_dropped_text(text); });
}

void Drops::take_dropped_text(const Obj& text) {
  tk_.call({widget::url_entry, "delete", "0", "end"});
  tk_.call({widget::url_entry, "insert", "0", text});
  tk_.call({"focus", widget::url_entry});
}

// Should it fail, the window works on without drops; the failure is
// reported like that of any failing callback.
void Drops::on_setup_timer(ClientData data) {
  auto* drops = static_cast<Drops*>(data);
  drops->setup_timer_ = nullptr;
  try {
    drops->accept();
  } catch (const std::exception& error) {
    drops->tk_.report_in_background(error);
  }
}

}  // namespace brelquin
