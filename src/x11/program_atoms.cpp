#include "x11/program_atoms.h"

#include "x11/x_requests.h"

namespace brelquin::x11 {

void intern_program_atoms(Tk_Window main) {
  if (!main) return;
  // Names only looked up elsewhere (when they exist) are made here: whether
  // a window manager supports a request is read from _NET_SUPPORTED, never
  // from an atom's existence.
  intern_atoms(Tk_Display(main),
               {// The desktop, the frame and the focus, read before the window maps.
                "_NET_ACTIVE_WINDOW", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP", "_NET_SUPPORTED",
                "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS",
                // The toolkit's, as it makes its first widgets (the
                // selection's and the cursor's) and makes and maps the toplevel.
                "MULTIPLE", "TARGETS", "TIMESTAMP", "TEXT", "COMPOUND_TEXT", "TK_WINDOW",
                "CLIPBOARD", "ATOM_PAIR", "cursor",
                "_NET_WM_NAME", "_NET_WM_ICON", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_PROTOCOLS",
                "_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN",
                "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT",
                // Ours once it shows: the icon name, drops and selections.
                "_NET_WM_XAPP_ICON_NAME", "XdndAware", "XdndEnter", "XdndPosition", "XdndLeave",
                "XdndDrop", "XdndFinished", "XdndActionCopy", "XdndSelection", "BRELQUIN_SELECTION",
                "UTF8_STRING", "INCR"});
}

}  // namespace brelquin::x11
