// Button presses anywhere on the screen, in whichever program's window they
// land. A pop-up menu that holds no grab hears of a click on the desktop or
// on a window manager's title bar only this way: those presses go to other
// programs. XInput 2's raw events bring every press to whoever asks for
// them on the root window (from 2.1 on, whatever grab is active), but they
// come as generic events, which Tk's own event loop never hands on (Tk
// 8.6.13 drops every event past the core ones, older releases panic on
// them); so they are read on a display connection of our own, through
// Tcl's notifier. UI thread only.
#pragma once

#include <X11/Xlib.h>
#include <tcl.h>
#include <tk.h>

#include <string>

namespace brelquin::x11 {

class PointerPresses {
 public:
  // Runs the Tcl command `command` with two more words, the pointer's
  // position on the screen (x, y) right after the press, once for the
  // presses read at a time, while started. Opens nothing yet.
  PointerPresses(Tcl_Interp* interp, Tk_Window main, std::string command);
  ~PointerPresses();
  PointerPresses(const PointerPresses&) = delete;
  PointerPresses& operator=(const PointerPresses&) = delete;

  // Reporting on and off. The connection is opened at the first start;
  // where the server has no XInput 2, no press is ever reported; where it
  // refused the connection (full of clients), the next start tries again.
  void start();
  void stop();

 private:
  bool open();
  void select_presses(bool on);
  static void on_readable(ClientData data, int mask);
  void read_events();

  Tcl_Interp* interp_;
  std::string display_name_;
  int screen_ = 0;
  std::string command_;
  Display* display_ = nullptr;  // ours, not Tk's; null until opened
  bool unavailable_ = false;    // no XInput 2 there: never tried again
  int opcode_ = 0;              // XInput's major opcode on our connection
  bool started_ = false;
};

}  // namespace brelquin::x11
