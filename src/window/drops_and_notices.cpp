// Beyond the window itself: links dropped onto it from other programs, and
// a desktop notice and an urgent taskbar button when a job ends while the
// user looks elsewhere.
#include "desktop/desktop_notifier.h"
#include "tk/drop_target.h"
#include "window/ririv_ido.h"

namespace brelquin {

using tk::Obj;

void RIRIV_IDO::accept_drops() {
  // Without the extension installed the window works as ever, without drops.
  if (!tk::load_drag_and_drop(tk_)) return;
  const std::string on_drop = command([this](const tk::Words& args) {
    take_dropped_text(tk::dropped_text(args.at(0), args.at(1)));
    tk_.set_result(Obj("copy"));
  });
  tk::accept_text_drops(tk_, ".", on_drop);
}

void RIRIV_IDO::take_dropped_text(const Obj& text) {
  tk_.call({widget::url_entry, "delete", "0", "end"});
  tk_.call({widget::url_entry, "insert", "0", text});
  tk_.call({"focus", widget::url_entry});
}

bool RIRIV_IDO::unseen() const {
  return tk_.call({"wm", "state", "."}).str() == "iconic" || tk_.call({"focus"}).str().empty();
}

void RIRIV_IDO::notify_if_unseen(const Verdict& verdict) {
  if (!unseen()) return;
  ask_for_attention();
  // Away from the window "see output above" says little: a failure names
  // what it failed on.
  std::string body = tk_.call({widget::status_lbl, "cget", "-text"}).str();
  if (!verdict.success && !verdict.address.empty()) body += "\n" + verdict.address;
  send_desktop_notice(DesktopNotice{"Brelquin", std::move(body), THEME_ICON_NAME, !verdict.success});
}

}  // namespace brelquin
