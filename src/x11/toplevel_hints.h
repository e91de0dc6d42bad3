// What the desktop's window list reads from the main window's toplevel (the
// X window Tk wraps it in, the one that carries WM_CLASS): Cinnamon's
// progress, pulse and themed icon name, and the ICCCM urgency flag. Tk has
// no command for any of them. The wrapper exists once the window is first
// mapped; until then the wanted state is only kept, and written at the map.
// A property is written only when its value changes, so a stream of
// progress lines costs an X request per change and nothing more. UI thread
// only.
#pragma once

#include <X11/Xlib.h>
#include <tk.h>

#include <string>

namespace brelquin::x11 {

// What the taskbar button's progress shows.
struct TaskbarProgress {
  enum class Kind { none, pulse, percent };
  Kind kind = Kind::none;
  int percent = 0;  // 0 to 100, for Kind::percent only

  static TaskbarProgress none() { return {}; }
  static TaskbarProgress pulse() { return {Kind::pulse, 0}; }
  static TaskbarProgress at(int percent) { return {Kind::percent, percent}; }
  bool operator==(const TaskbarProgress&) const = default;
};

class ToplevelHints {
 public:
  // Hints for Tk's main window `main`, whose theme icon is `icon_name`.
  ToplevelHints(Tk_Window main, std::string icon_name);
  ~ToplevelHints();
  ToplevelHints(const ToplevelHints&) = delete;
  ToplevelHints& operator=(const ToplevelHints&) = delete;

  void show_progress(TaskbarProgress progress);
  // The taskbar button asks for attention while this is set.
  void set_urgent(bool urgent);
  bool urgent() const { return wanted_.urgent; }

 private:
  struct State {
    TaskbarProgress progress;
    bool urgent = false;
    bool operator==(const State&) const = default;
  };
  static void on_structure(ClientData data, XEvent* event);
  void write_changes();

  Tk_Window main_;   // null once Tk has destroyed the main window
  Window toplevel_ = None;  // Tk's wrapper, known from the first map on
  std::string icon_name_;
  State wanted_;
  State written_;  // what the X server holds
};

}  // namespace brelquin::x11
