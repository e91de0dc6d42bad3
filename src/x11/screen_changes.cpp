#include "x11/screen_changes.h"

#include "x11/x_requests.h"

#include <X11/extensions/Xrandr.h>

namespace brelquin::x11 {

ScreenChanges::ScreenChanges(Tk_Window main, std::function<void()> on_change)
    : on_change_(std::move(on_change)) {
  if (!main) return;
  display_ = Tk_Display(main);
  root_ = RootWindow(display_, Tk_ScreenNumber(main));
  work_area_ = intern_atom(display_, "_NET_WORKAREA");
  current_desktop_ = intern_atom(display_, "_NET_CURRENT_DESKTOP");
  select_root_events(display_, root_, PropertyChangeMask | StructureNotifyMask);
  Tk_CreateGenericHandler(&ScreenChanges::on_event, this);
}

ScreenChanges::~ScreenChanges() {
  if (display_) Tk_DeleteGenericHandler(&ScreenChanges::on_event, this);
}

int ScreenChanges::on_event(ClientData data, XEvent* event) {
  auto* self = static_cast<ScreenChanges*>(data);
  if (event->xany.display != self->display_ || event->xany.window != self->root_) return 0;
  bool changed = false;
  if (event->type == ConfigureNotify) {
    // Xlib's idea of the screen, which Tk reads, takes the new size.
    XRRUpdateConfiguration(event);
    changed = true;
  } else if (event->type == PropertyNotify) {
    changed = event->xproperty.atom == self->work_area_ ||
              event->xproperty.atom == self->current_desktop_;
  }
  if (changed) self->on_change_();
  return 0;  // Tk goes on handling the event as ever (it drops the root's)
}

}  // namespace brelquin::x11
