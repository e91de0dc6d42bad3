/*
 * Talks to the X server over a connection the caller passes in, so that a refused request ends in
 * an empty result or in nothing at all. A property or message name is first turned into an atom,
 * and None stops the job before the window is touched. An XErrorTrap is then set up ahead of the
 * request, since Tk matches errors to handlers by request serial number. Reads block for the
 * reply, copy it out of Xlib's memory and free it; property writes and messages are flushed
 * without waiting, so their callers learn nothing of a failure.
 */
#include "x11/x_requests.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <tk.h>

namespace brelquin::x11 {

// Each -1 is a wildcard: any error code, any request, any minor opcode.
XErrorTrap::XErrorTrap(Display* display)
    : handler_(Tk_CreateErrorHandler(display, -1, -1, -1, nullptr, nullptr)) {}

XErrorTrap::~XErrorTrap() { Tk_DeleteErrorHandler(static_cast<Tk_ErrorHandler>(handler_)); }

ForeignWindowErrors::ForeignWindowErrors(Display* display,
                                         std::initializer_list<int> request_codes) {
  // One handler per opcode, since Tk matches a single request code or all of them. Errors other
  // than BadWindow still pass by these handlers.
  for (const int request : request_codes)
    handlers_.push_back(Tk_CreateErrorHandler(display, BadWindow, request, -1, nullptr, nullptr));
}

ForeignWindowErrors::~ForeignWindowErrors() {
  for (void* handler : handlers_) Tk_DeleteErrorHandler(static_cast<Tk_ErrorHandler>(handler));
}

Atom intern_atom(Display* display, const char* name, bool only_if_exists) {
  // A request with a reply: its error arrives with the reply (None), no
  // extra round trip is needed to see it.
  XErrorTrap trap(display);
  return XInternAtom(display, name, only_if_exists ? True : False);
}

void intern_atoms(Display* display, std::initializer_list<const char*> names) {
  std::vector<char*> words;
  for (const char* name : names) words.push_back(const_cast<char*>(name));
  std::vector<Atom> atoms(words.size(), None);
  // Xlib sends every request first and waits once; the errors come with
  // the replies, and the names it could not intern are simply not cached.
  XErrorTrap trap(display);
  XInternAtoms(display, words.data(), static_cast<int>(words.size()), False, atoms.data());
}

Property read_property(Display* display, Window window, const char* name, long max_items) {
  Property property;
  // A name never interned on this server cannot name a property of any window, so the lookup
  // creates no atom and None already means missing.
  const Atom atom = intern_atom(display, name, true);
  if (atom == None) return property;
  XErrorTrap trap(display);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units; offset 0 is always valid.
  const int status = XGetWindowProperty(display, window, atom, 0, max_items, False,
                                        AnyPropertyType, &type, &format, &count, &after, &data);
  // `after` counts the bytes left unread, so a cut-off value is dropped whole. With `max_items` 1
  // the server returns up to four bytes: a 6-byte text leaves `after` at 2 and reads as missing.
  if (status == Success && data && after == 0) {
    property.type = type;
    property.format = format;
    if (format == 8) {
      property.bytes.assign(reinterpret_cast<const char*>(data), count);
    } else if (format == 16) {
      // Items are sign-extended on the way into longs: 0xFFFF arrives as -1.
      const short* shorts = reinterpret_cast<const short*>(data);
      property.items.assign(shorts, shorts + count);
    } else if (format == 32) {
      // Xlib hands 32-bit items back as longs.
      const long* longs = reinterpret_cast<const long*>(data);
      property.items.assign(longs, longs + count);
    } else {
      property.format = 0;
    }
  }
  // Also reached when the value was rejected as too long, where Xlib has still allocated a buffer.
  if (data) XFree(data);
  return property;
}

void set_cardinals(Display* display, Window window, const char* name, Atom type,
                   const std::vector<long>& values) {
  const Atom atom = intern_atom(display, name);
  if (atom == None) return;
  XErrorTrap trap(display);
  // Format 32 means an array of longs to Xlib, even where a long has 64 bits, and the length
  // counts items, not bytes. An empty `values` leaves the property present with no items.
  XChangeProperty(display, window, atom, type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()),
                  static_cast<int>(values.size()));
  XFlush(display);
}

void set_utf8_string(Display* display, Window window, const char* name, const std::string& text) {
  const Atom atom = intern_atom(display, name);
  const Atom utf8 = intern_atom(display, "UTF8_STRING");
  if (atom == None || utf8 == None) return;
  XErrorTrap trap(display);
  XChangeProperty(display, window, atom, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  XFlush(display);
}

void delete_property(Display* display, Window window, const char* name) {
  const Atom atom = intern_atom(display, name, true);
  if (atom == None) return;
  XErrorTrap trap(display);
  XDeleteProperty(display, window, atom);
  XFlush(display);
}

Window parent_window(Display* display, Window window) {
  XErrorTrap trap(display);
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  // A root window has no parent, so None is its regular answer as well as the sign of failure.
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) parent = None;
  if (children) XFree(children);
  return parent;
}

void set_urgency_hint(Display* display, Window window, bool urgent) {
  XErrorTrap trap(display);
  // XGetWMHints reads the whole property from offset 0; a window without
  // hints yet gets the one flag, and the toolkit's own write comes later.
  XWMHints* current = XGetWMHints(display, window);
  XWMHints hints{};
  if (current) {
    hints = *current;
    XFree(current);
  }
  // With flags 3 (input and state hints), urgent gives 3 | 256 = 259, and clearing gives 3 again.
  // Clearing on a window without hints compares 0 with 0 and writes nothing.
  const long flags = urgent ? hints.flags | XUrgencyHint : hints.flags & ~XUrgencyHint;
  if (flags == hints.flags && (current || !urgent)) return;
  hints.flags = flags;
  XSetWMHints(display, window, &hints);
  XFlush(display);
}

Window create_unmapped_window(Display* display, Window root, long event_mask) {
  XErrorTrap trap(display);
  XSetWindowAttributes attributes{};
  attributes.event_mask = event_mask;
  // An InputOnly window must have depth and border 0, or the server answers BadMatch. Xlib picks
  // the id itself, so a returned id does not prove that the window exists.
  return XCreateWindow(display, root, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                       CWEventMask, &attributes);
}

void destroy_window(Display* display, Window window) {
  if (window == None) return;
  XErrorTrap trap(display);
  XDestroyWindow(display, window);
  XFlush(display);
}

namespace {

void send_message(Display* display, Window to, long event_mask, Window window, Atom message_type,
                  const std::array<long, 5>& data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = message_type;
  event.xclient.format = 32;
  for (std::size_t i = 0; i < data.size(); ++i) event.xclient.data.l[i] = data[i];
  XErrorTrap trap(display);
  // The mask decides who receives the event: with NoEventMask the client that created `to`,
  // otherwise the clients that selected one of its events on `to`.
  XSendEvent(display, to, False, event_mask, &event);
  XFlush(display);
}

}  // namespace

void send_client_message(Display* display, Window to, Window window, Atom message_type,
                         const std::array<long, 5>& data) {
  send_message(display, to, NoEventMask, window, message_type, data);
}

void select_root_events(Display* display, Window root, long mask) {
  XErrorTrap trap(display);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, root, &attributes)) return;
  if ((attributes.your_event_mask & mask) == mask) return;
  // XSelectInput replaces this connection's mask, so the old bits are sent along; without them,
  // events selected earlier on the root would stop arriving.
  XSelectInput(display, root, attributes.your_event_mask | mask);
  XFlush(display);
}

void send_to_window_manager(Display* display, Window root, Window window,
                            const char* message_type, const std::array<long, 5>& data) {
  const Atom type = intern_atom(display, message_type);
  if (type == None) return;
  // The window manager holds SubstructureRedirectMask on the root, which is how the message
  // reaches it; `window` is only the subject.
  send_message(display, root, SubstructureRedirectMask | SubstructureNotifyMask, window, type,
               data);
}

}  // namespace brelquin::x11
