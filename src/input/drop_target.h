// Drops from other programs (a link dragged from the browser) through the
// toolkit's drag-and-drop extension from Debian (tkdnd), which speaks XDND.
//
// The extension follows a drag over the window and answers its source; the
// drop itself is ours. The extension's own reader cuts large transfers
// (ICCCM INCR) and Tk's `selection get` waits in an event loop of its own,
// which outlives a closed window and lets a second drop into the first
// one's text; so the data is read by a SelectionReader (x11/), one drop at
// a time and at most 1 MiB, while the window goes on as ever. The requests
// the extension makes to a source's window, which may be gone by then, end
// nothing (x11::ForeignWindowErrors).
//
// Some sources hand their data over only while the drag is over an X
// window (wlroots for a Wayland program's drag refuses it by the time the
// drop comes): the data is also read early, at the drag's first
// XdndPosition as of that message's time, and kept. The read at the drop
// comes first, as ever (a source may change its data late); the early read
// stands in only when the drop's own read is refused. An early read still
// under way at the drop is given up, so that a source serves one transfer
// at a time; the early read holds to the same bounds as the drop's.
#pragma once

#include "tk/interp.h"
#include "x11/selection_reader.h"
#include "x11/x_requests.h"

#include <X11/Xlib.h>
#include <tk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brelquin {

class DropTarget {
 public:
  using TakeText = std::function<void(const tk::Obj& text)>;

  // Loads the extension and makes `window` and every widget inside it
  // (menus aside) accept dropped text and links (text/plain in UTF-8 or
  // not, text/uri-list): the extension offers a drop only to the widget
  // under the pointer, never to its parents. Each drop's text (see
  // text_of_drop) goes to `take`. Nothing when the extension is missing.
  static std::unique_ptr<DropTarget> accept_text_drops(const tk::Interp& interp,
                                                       const std::string& window, TakeText take);

  // Takes no more drops; a drop being read is given up.
  ~DropTarget();
  DropTarget(const DropTarget&) = delete;
  DropTarget& operator=(const DropTarget&) = delete;

 private:
  DropTarget(const tk::Interp& interp, Tk_Window main_window, TakeText take);

  // Registers `window` (the main window) and every widget inside it, at
  // once when it is mapped, else at its next map.
  void accept_on(const std::string& window);
  static void on_structure(ClientData data, XEvent* event);
  static int on_event(ClientData data, XEvent* event);
  // XdndDrop: starts reading the drop, or refuses it.
  void take_drop(const XClientMessageEvent& drop);
  // The drop being read ended: tells its source (XdndFinished), then hands
  // its text on or says on standard error why there is none.
  void drop_read(const x11::SelectionData& data);
  void drop_failed(x11::SelectionFailure failure);
  void finish(Window source, Window target, bool accepted);
  // The drag of `source` entered (or left) one of our windows: whatever was
  // read early belongs to another drag.
  void forget_early_read();
  // At the drag's first XdndPosition: reads its data in the types the
  // extension found in common.
  void read_early();

  tk::Interp interp_;
  Tk_Window main_;
  Display* display_;
  TakeText take_;
  Atom xdnd_drop_;
  Atom xdnd_finished_;
  Atom xdnd_action_copy_;
  Atom xdnd_enter_;
  Atom xdnd_position_;
  Atom xdnd_leave_;
  x11::ForeignWindowErrors foreign_errors_;
  x11::SelectionReader reader_;
  // The drop being read: its source's window and the window of ours it was
  // dropped on; None when no drop is read.
  Window source_ = None;
  Window target_ = None;
  // The early read of the drag over the window: its own reader, the drag
  // source it was made for (None when none was started for this drag), the
  // time of the XdndPosition last seen, and what it brought once done.
  x11::SelectionReader early_reader_;
  Window early_source_ = None;
  Time position_time_ = CurrentTime;
  std::optional<x11::SelectionData> early_data_;
  // Answers the extension whether a drag may drop: not while one is read.
  std::string position_command_;
  // The window to register at the main window's next map; empty when none
  // waits.
  std::string waiting_for_map_;
};

}  // namespace brelquin
