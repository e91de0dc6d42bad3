// Links dropped onto the window from other programs (a link dragged from
// the browser's address bar) replace the address, ready for Get Formats.
#include "input/drop_target.h"
#include "window/ririv_ido.h"

namespace brelquin {

using tk::Obj;

void RIRIV_IDO::accept_drops() {
  // Without the extension installed the window works as ever, without drops.
  drops_ = DropTarget::accept_text_drops(tk_, ".",
                                         [this](const Obj& text) { take_dropped_text(text); });
}

void RIRIV_IDO::take_dropped_text(const Obj& text) {
  tk_.call({widget::url_entry, "delete", "0", "end"});
  tk_.call({widget::url_entry, "insert", "0", text});
  tk_.call({"focus", widget::url_entry});
}

}  // namespace brelquin
