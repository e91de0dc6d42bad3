// Xlib requests of our own on Tk's display connection, made safe the way Tk
// makes its own (tkUnixSend.c): an error the server sends back for one of
// them (a window that is gone, an offset past a property's end, a hostile
// value) is caught by a Tk error handler instead of Xlib's default handler,
// which would end the process. UI thread only.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace brelquin::x11 {

// Catches every X error caused by requests made while it lives, as Tk's
// own code does (tkUnixSend.c): a Tk error handler with no procedure, so
// nothing of ours is handed to Tk. Tk keeps the handler after deletion until
// the server has answered every request made before, so the errors of
// one-way requests that arrive late are caught too. Nobody learns of an
// error: a request with a reply tells of its failure by its result.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

 private:
  void* handler_;  // Tk_ErrorHandler
};

// For as long as it lives, BadWindow errors of the requests `request_codes`
// (X_SendEvent, X_GetProperty, ...) end nothing, whoever made the request:
// for code of others on Tk's connection (the drag-and-drop extension) that
// sends to and reads from other programs' windows, which may be gone by the
// time the server sees the request. Tk itself already lets BadWindow about
// its own windows pass, so these handlers take only the foreign ones.
class ForeignWindowErrors {
 public:
  ForeignWindowErrors(Display* display, std::initializer_list<int> request_codes);
  ~ForeignWindowErrors();
  ForeignWindowErrors(const ForeignWindowErrors&) = delete;
  ForeignWindowErrors& operator=(const ForeignWindowErrors&) = delete;

 private:
  std::vector<void*> handlers_;  // Tk_ErrorHandler each
};

// The atom named `name`, made when `only_if_exists` is false; None when it
// does not exist (or the request failed).
Atom intern_atom(Display* display, const char* name, bool only_if_exists = false);

// Interns every atom of `names` in one round trip (made when missing), so
// that each later intern_atom() of one of them, ours or the toolkit's, is
// answered from Xlib's own cache without a request.
void intern_atoms(Display* display, std::initializer_list<const char*> names);

// A whole property: read from offset 0 and indexed by the caller, since a
// read past a property's end is an X error.
struct Property {
  Atom type = None;
  int format = 0;                    // 8, 16 or 32; 0 when missing
  std::vector<long> items;           // format 16 or 32 (Xlib's longs)
  std::string bytes;                 // format 8
};

// A CARDINAL item of a 32-bit property: Xlib hands those items back as
// sign-extended longs, CARDINALs are unsigned.
inline long cardinal(long item) {
  return static_cast<long>(static_cast<unsigned long>(item) & 0xffffffffUL);
}

// The property `name` of `window`, of any type; empty (format 0) when it is
// missing, unreadable or larger than `max_items` items.
Property read_property(Display* display, Window window, const char* name,
                       long max_items = 1 << 20);

// Sets a 32-bit property of `type` (e.g. XA_CARDINAL) to `values`, or a
// UTF8_STRING property to `text`; deletes one. Errors are caught and dropped.
void set_cardinals(Display* display, Window window, const char* name, Atom type,
                   const std::vector<long>& values);
void set_utf8_string(Display* display, Window window, const char* name, const std::string& text);
void delete_property(Display* display, Window window, const char* name);

// The parent of `window`, or None when it cannot be asked (a round trip).
Window parent_window(Display* display, Window window);

// Sets or clears the ICCCM urgency flag in WM_HINTS, keeping every other
// hint as the toolkit wrote it (read, change the one flag, write back).
void set_urgency_hint(Display* display, Window window, bool urgent);

// A 1x1 window of our own under `root`, never mapped, receiving the events
// of `event_mask`; destroy_window() ends it (None is ignored).
Window create_unmapped_window(Display* display, Window root, long event_mask);
void destroy_window(Display* display, Window window);

// Sends a client message of `message_type` about `window` carrying `data`
// (format 32) to `to`, selecting no event mask: how a program speaks to
// another one's window (XDND's messages). Errors are caught and dropped.
void send_client_message(Display* display, Window to, Window window, Atom message_type,
                         const std::array<long, 5>& data);

// Adds `mask` to the events this connection receives from `root` (its
// property changes, say), keeping those it asked for before.
void select_root_events(Display* display, Window root, long mask);

// Sends an EWMH request about `window` to the window manager: a client
// message of `message_type` carrying `data`, to the root window.
void send_to_window_manager(Display* display, Window root, Window window,
                            const char* message_type, const std::array<long, 5>& data = {});

}  // namespace brelquin::x11
