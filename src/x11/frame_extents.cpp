/*
 * Finds the window manager's frame sizes in two ways, one before the main window is mapped and one
 * after. The query's constructor sends the question, and extents() later blocks for the reply, so
 * other work can run in between. Both ways end in read_extents, which turns the property into four
 * sizes or nothing.
 */
#include "x11/frame_extents.h"

#include "x11/x_requests.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <tk.h>

#include <algorithm>

namespace brelquin::x11 {
namespace {

constexpr const char* REQUEST = "_NET_REQUEST_FRAME_EXTENTS";
constexpr const char* EXTENTS = "_NET_FRAME_EXTENTS";

bool window_manager_answers_requests(Display* display, Window root) {
  const Atom request = intern_atom(display, REQUEST, true);
  if (request == None) return false;
  const Property supported = read_property(display, root, "_NET_SUPPORTED");
  if (supported.type != XA_ATOM || supported.format != 32) return false;
  return std::any_of(supported.items.begin(), supported.items.end(), [&](long atom) {
    return static_cast<Atom>(cardinal(atom)) == request;
  });
}

}  // namespace

FrameExtentsQuery::FrameExtentsQuery(Tk_Window main) {
  if (!main) return;
  display_ = Tk_Display(main);
  screen_width_ = WidthOfScreen(Tk_Screen(main));
  // Kept because extents() gets no Tk window to measure the screen from.
  screen_height_ = HeightOfScreen(Tk_Screen(main));
  const Window root = RootWindow(display_, Tk_ScreenNumber(main));
  // Leaving here keeps window_ at None, which extents() takes as "not asked".
  if (!window_manager_answers_requests(display_, root)) return;
  extents_atom_ = intern_atom(display_, EXTENTS);
  if (extents_atom_ == None) return;
  // Tk drops the events of windows it does not know, once we are done.
  window_ = create_unmapped_window(display_, root, PropertyChangeMask);
  // Sent only after the window exists with PropertyChangeMask selected, so even an immediate
  // answer raises an event.
  send_to_window_manager(display_, root, window_, REQUEST);
}

FrameExtentsQuery::~FrameExtentsQuery() {
  if (display_) destroy_window(display_, window_);
}

// Xlib calls this while it searches its queue, so it must make no Xlib calls itself.
Bool FrameExtentsQuery::is_answer(Display*, XEvent* event, XPointer query) {
  const auto* self = reinterpret_cast<const FrameExtentsQuery*>(query);
  return event->type == PropertyNotify && event->xproperty.window == self->window_ &&
         event->xproperty.atom == self->extents_atom_;
}

void FrameExtentsQuery::wait_for_answer(std::chrono::steady_clock::time_point deadline) {
  // Only the answer is taken out of the queue; every other event stays for
  // Tk.
  XEvent event;
  // The queue is searched before each poll, since an event Xlib has already read would not wake
  // the poll.
  while (!XCheckIfEvent(display_, &event, &FrameExtentsQuery::is_answer,
                        reinterpret_cast<XPointer>(this))) {
    // Rounded up: 0.4 ms left becomes a 1 ms wait, where truncation would give 0 and end the wait
    // early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    // Other events or a signal can end the poll early; its result is ignored because the loop
    // checks queue and clock again.
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    ::poll(&connection, 1, static_cast<int>(left.count()));
  }
}

namespace {

std::optional<FrameExtents> read_extents(Display* display, Window window, long screen_width,
                                         long screen_height) {
  const Property published = read_property(display, window, EXTENTS);
  // After a timeout the property is usually absent, and this test turns that into nothing.
  if (published.type != XA_CARDINAL || published.format != 32 || published.items.size() != 4)
    return std::nullopt;
  const std::vector<long>& items = published.items;
  // The order is left, right, top, bottom.
  const FrameExtents frame{cardinal(items[0]), cardinal(items[1]), cardinal(items[2]),
                           cardinal(items[3])};
  // A frame as wide or high as the screen is no frame to fit a window in.
  if (frame.left + frame.right >= screen_width || frame.top + frame.bottom >= screen_height)
    return std::nullopt;
  return frame;
}

}  // namespace

std::optional<FrameExtents> framed_extents(Tk_Window main) {
  if (!main || !Tk_IsMapped(main)) return std::nullopt;
  Display* display = Tk_Display(main);
  // Tk's wrapper, the window the window manager frames, is the parent of
  // the main window's own.
  const Window wrapper = parent_window(display, Tk_WindowId(main));
  if (wrapper == None) return std::nullopt;
  return read_extents(display, wrapper, WidthOfScreen(Tk_Screen(main)),
                      HeightOfScreen(Tk_Screen(main)));
}

std::optional<FrameExtents> FrameExtentsQuery::extents(
    std::chrono::steady_clock::time_point deadline) {
  // Must come first: display_ may be null when nothing was asked.
  if (window_ == None) return std::nullopt;
  wait_for_answer(deadline);
  return read_extents(display_, window_, screen_width_, screen_height_);
}

}  // namespace brelquin::x11
