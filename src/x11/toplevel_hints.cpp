/*
 * Keeps a wanted and a written state and sends the X server the difference between them. The
 * setters store what is wanted and call write_changes(), which returns early while no wrapper
 * window is known. on_structure() finds that window at a MapNotify, writes the icon name and then
 * flushes whatever was asked for before. After DestroyNotify main_ is null, so the setters still
 * store but no request goes out.
 */
#include "x11/toplevel_hints.h"

#include "x11/x_requests.h"

#include <X11/Xatom.h>

namespace brelquin::x11 {
namespace {

constexpr const char* PROGRESS = "_NET_WM_XAPP_PROGRESS";
constexpr const char* PULSE = "_NET_WM_XAPP_PROGRESS_PULSE";
constexpr const char* ICON_NAME = "_NET_WM_XAPP_ICON_NAME";

}  // namespace

ToplevelHints::ToplevelHints(Tk_Window main, std::string icon_name)
    : main_(main), icon_name_(std::move(icon_name)) {
  Tk_CreateEventHandler(main_, StructureNotifyMask, &ToplevelHints::on_structure, this);
}

ToplevelHints::~ToplevelHints() {
  // Null after DestroyNotify: the Tk_Window is gone by then and must not be handed to Tk.
  if (main_) Tk_DeleteEventHandler(main_, StructureNotifyMask, &ToplevelHints::on_structure, this);
}

void ToplevelHints::show_progress(TaskbarProgress progress) {
  wanted_.progress = progress;
  write_changes();
}

void ToplevelHints::set_urgent(bool urgent) {
  wanted_.urgent = urgent;
  write_changes();
}

void ToplevelHints::on_structure(ClientData data, XEvent* event) {
  auto* hints = static_cast<ToplevelHints*>(data);
  if (event->type == DestroyNotify) {
    // Tk drops the window's handlers itself.
    hints->main_ = nullptr;
    return;
  }
  // None also means that an earlier parent query failed, so the next MapNotify tries again. Once
  // the wrapper is known, later maps end here.
  if (event->type != MapNotify || hints->toplevel_ != None) return;
  // Tk puts its toplevel into a wrapper of its own when it first maps it;
  // the wrapper stays its parent for good, even inside a window manager's
  // frame.
  Display* display = Tk_Display(hints->main_);
  hints->toplevel_ = parent_window(display, Tk_WindowId(hints->main_));
  if (hints->toplevel_ == None) return;
  set_utf8_string(display, hints->toplevel_, ICON_NAME, hints->icon_name_);
  hints->write_changes();
}

void ToplevelHints::write_changes() {
  if (toplevel_ == None || !main_ || wanted_ == written_) return;
  Display* display = Tk_Display(main_);
  const TaskbarProgress& now = wanted_.progress;
  // Going from pulse to 40 percent sets PROGRESS to 40 and deletes PULSE; going from 40 to 41
  // writes PROGRESS alone.
  if (now != written_.progress) {
    if (now.kind == TaskbarProgress::Kind::percent)
      set_cardinals(display, toplevel_, PROGRESS, XA_CARDINAL, {now.percent});
    else if (written_.progress.kind == TaskbarProgress::Kind::percent)
      delete_property(display, toplevel_, PROGRESS);
    if (now.kind == TaskbarProgress::Kind::pulse)
      set_cardinals(display, toplevel_, PULSE, XA_CARDINAL, {1});
    else if (written_.progress.kind == TaskbarProgress::Kind::pulse)
      delete_property(display, toplevel_, PULSE);
  }
  if (wanted_.urgent != written_.urgent) set_urgency_hint(display, toplevel_, wanted_.urgent);
  written_ = wanted_;
}

}  // namespace brelquin::x11
