// Our own X requests on Tk's connection, made about a window that is gone
// (as another program's window, or the wrapper a window manager destroyed,
// may be): the errors of one-way requests arrive after the function that
// made them has returned, and they end nothing. Tk keeps each error handler
// until then, so none may hold a pointer into that function's stack frame;
// Tk's own list of handlers (tkInt.h) shows what it holds.
#include "support/tk_fixture.h"
#include "x11/x_requests.h"

#include <X11/Xatom.h>
#include <pthread.h>
#include <tk.h>

#include "tkInt.h"

namespace brelquin {
namespace {

// Whether `pointer` points into this thread's stack.
bool on_this_stack(const void* pointer) {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return false;
  void* base = nullptr;
  std::size_t size = 0;
  pthread_attr_getstack(&attributes, &base, &size);
  pthread_attr_destroy(&attributes);
  const auto* low = static_cast<const char*>(base);
  const auto* at = static_cast<const char*>(pointer);
  return at >= low && at < low + size;
}

// The client data of the error handlers Tk holds that point into the stack.
std::size_t handlers_into_the_stack(Display* display) {
  std::size_t count = 0;
  for (const TkErrorHandler* handler = TkGetDisplay(display)->errorPtr; handler;
       handler = handler->nextPtr)
    if (on_this_stack(handler->clientData)) ++count;
  return count;
}

class XRequestsTest : public TkTest {};

TEST_F(XRequestsTest, LateErrorsOfOneWayRequestsEndNothingAndFindNoStackFrame) {
  Display* display = Tk_Display(Tk_MainWindow(tk.raw()));
  const Window root = DefaultRootWindow(display);
  const Window gone = x11::create_unmapped_window(display, root, 0);
  x11::destroy_window(display, gone);
  XSync(display, False);
  const Atom utf8 = x11::intern_atom(display, "UTF8_STRING");

  struct Request {
    const char* name;
    std::function<void()> make;
  };
  const Request requests[] = {
      {"set_cardinals", [&] { x11::set_cardinals(display, gone, "BRELQUIN_TEST", XA_CARDINAL, {1}); }},
      {"set_utf8_string", [&] { x11::set_utf8_string(display, gone, "BRELQUIN_TEST", "x"); }},
      {"delete_property", [&] { x11::delete_property(display, gone, "UTF8_STRING"); }},
      {"set_urgency_hint", [&] { x11::set_urgency_hint(display, gone, true); }},
      {"create_unmapped_window", [&] { x11::create_unmapped_window(display, gone, 0); }},
      {"destroy_window", [&] { x11::destroy_window(display, gone); }},
      {"send_to_window_manager",
       [&] { x11::send_to_window_manager(display, gone, gone, "_NET_ACTIVE_WINDOW"); }},
      {"send_client_message", [&] { x11::send_client_message(display, gone, gone, utf8, {}); }},
  };
  for (const Request& request : requests) {
    SCOPED_TRACE(request.name);
    request.make();
    // The server has not answered yet: Tk still holds the handler.
    EXPECT_EQ(handlers_into_the_stack(display), 0u);
  }
  // The errors come in now; each is caught, and the process goes on.
  XSync(display, False);
  EXPECT_EQ(handlers_into_the_stack(display), 0u);
  EXPECT_EQ(call({"winfo", "exists", "."}), "1");
}

}  // namespace
}  // namespace brelquin
