// The title bar and borders the window manager will put around the main
// window. Before a window is mapped the only way to learn them is to ask
// (_NET_REQUEST_FRAME_EXTENTS); the window manager answers by setting
// _NET_FRAME_EXTENTS on the window asked about. Tk makes the window the
// window manager sees (its wrapper) only when it maps the main window, so
// the question is asked about a plain window of our own instead, which gets
// the frame of any ordinary window.
#pragma once

#include "x11/screen_area.h"

#include <X11/Xlib.h>
#include <tk.h>

#include <chrono>
#include <optional>

namespace brelquin::x11 {

class FrameExtentsQuery {
 public:
  // Asks, when a window manager runs that says it answers (_NET_SUPPORTED);
  // nothing is awaited yet.
  explicit FrameExtentsQuery(Tk_Window main);
  ~FrameExtentsQuery();
  FrameExtentsQuery(const FrameExtentsQuery&) = delete;
  FrameExtentsQuery& operator=(const FrameExtentsQuery&) = delete;

  // The frame the window manager announced, waiting for its answer until
  // `deadline` at the latest; nothing when it was not asked or did not
  // answer in time, so a window manager that never answers costs no more
  // than the wait.
  std::optional<FrameExtents> extents(std::chrono::steady_clock::time_point deadline);

 private:
  static Bool is_answer(Display* display, XEvent* event, XPointer query);
  void wait_for_answer(std::chrono::steady_clock::time_point deadline);

  Display* display_ = nullptr;
  Window window_ = None;  // the window asked about, ours
  Atom extents_atom_ = None;
  long screen_width_ = 0, screen_height_ = 0;
};

// The frame the window manager put around Tk's main window once it framed
// it (_NET_FRAME_EXTENTS on Tk's wrapper); nothing before, or without one.
std::optional<FrameExtents> framed_extents(Tk_Window main);

}  // namespace brelquin::x11
