// A window manager of the test's own on the test's display (metacity,
// openbox), what it says about the window it frames, and key steps that
// wait until it has acted on them.
#pragma once

#include "process/child_env.h"
#include "process/child_process.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace brelquin {

class WindowManager {
 public:
  // Starts `program` with `args` and a HOME of its own on DISPLAY, and
  // waits until it runs: once it names the frame requests among what it
  // supports. Throws when it does not within 20 s.
  WindowManager(const std::string& program, const std::vector<std::string>& args = {}) {
    EnvMap env = clean_subprocess_env();
    env["HOME"] = home_.make_dir("home");
    process_ = std::make_unique<ChildProcess>(ChildProcess::spawn(program, args, env));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (run_program("xprop", {"-root", "_NET_SUPPORTED"}).output.find("_NET_REQUEST_FRAME_EXTENTS") ==
           std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline)
        throw std::runtime_error(program + " did not start");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~WindowManager() {
    ::kill(process_->pid(), SIGTERM);
    process_->wait();
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  const TempDir& folder() const { return home_; }

 private:
  TempDir home_;
  std::unique_ptr<ChildProcess> process_;
};

// The window of WM_CLASS `window_class` the window manager sees (Tk's
// wrapper), as xdotool names it; "" while there is none.
inline std::string client_window(const std::string& window_class = "Tovaskel") {
  const ProgramResult found = run_program("xdotool", {"search", "--class", window_class});
  if (found.status != 0) return {};
  return found.output.substr(0, found.output.find('\n'));
}

// The frame the window manager put around that window (left, right, top,
// bottom); empty until it has.
inline std::vector<long> frame_extents(const std::string& window_class = "Tovaskel") {
  const std::string wrapper = client_window(window_class);
  if (wrapper.empty()) return {};
  const ProgramResult read = run_program("xprop", {"-id", wrapper, "-notype", "_NET_FRAME_EXTENTS"});
  const std::size_t equals = read.output.find(" = ");
  if (read.status != 0 || equals == std::string::npos) return {};
  std::vector<long> values;
  std::istringstream text(read.output.substr(equals + 3));
  for (std::string value; std::getline(text, value, ',');) values.push_back(std::stol(value));
  return values.size() == 4 ? values : std::vector<long>{};
}

// Waits until the window manager has handled every event the X server
// sent it before this call, and the server every request it made while
// handling them: asks it for the frame of a window it does not manage
// (_NET_REQUEST_FRAME_EXTENTS) and waits for the answer on that window.
// A window manager handles its events in order, so the answer comes after
// whatever came before the question. False when none came within `timeout`.
inline bool window_manager_round_trip(
    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  XSelectInput(display, probe, PropertyChangeMask);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
  bool answered = false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!answered) {
    while (!answered && XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      answered = event.type == PropertyNotify && event.xproperty.window == probe &&
                 event.xproperty.atom == extents;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (answered || left.count() <= 0) break;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    ::poll(&connection, 1, static_cast<int>(left.count()));
  }
  XDestroyWindow(display, probe);
  XCloseDisplay(display);
  return answered;
}

// Sends the display's first key event, a lone Shift that nothing binds,
// and waits until the window manager has re-grabbed its keys. The first key
// XTEST sends switches the keyboard the keys come from, the X server
// announces a new keyboard mapping, and the window manager drops and
// re-grabs every key binding: a combination sent meanwhile (Alt+Tab) goes
// by unseen. Call it before the first key step that a window manager is
// to act on. xdotool has been served by the server when it ends (it closes
// its display, which syncs), so the announcement is queued for the window
// manager ahead of the round trip's question. False when the window manager
// did not answer.
inline bool settle_window_manager_keys() {
  if (run_program("xdotool", {"key", "shift"}).status != 0) return false;
  return window_manager_round_trip();
}

// The window _NET_ACTIVE_WINDOW names, as xdotool names windows; "" when
// none.
inline std::string active_window() {
  const ProgramResult read = run_program("xdotool", {"getactivewindow"});
  if (read.status != 0) return {};
  return read.output.substr(0, read.output.find('\n'));
}

// Lets `timeout` pass, or less once `done` holds, while the caller's own
// event loop runs (a Tk test's pump_until); whether `done` held.
using WaitUntil =
    std::function<bool(const std::function<bool()>& done, std::chrono::milliseconds timeout)>;

// Alt+Tab, with Alt held a moment as a hand does (the window manager's
// switcher takes the keyboard before Alt comes up), until `target` is the
// active window: once the window manager has handled the keys and `target`
// did not become active within 3 s, it tries again, up to `tries` times.
// How many Alt+Tabs it took; 0 when `target` never became active. Call
// settle_window_manager_keys() first.
inline int alt_tab_to(const std::string& target, const WaitUntil& wait, int tries = 3) {
  for (int attempt = 1; attempt <= tries; ++attempt) {
    if (run_program("xdotool", {"keydown", "alt", "key", "Tab"}).status != 0) return 0;
    wait([] { return false; }, std::chrono::milliseconds(300));
    if (run_program("xdotool", {"keyup", "alt"}).status != 0) return 0;
    // Once the window manager has handled the keys, a switch, if any, is
    // under way: it names the new active window when the focus has arrived
    // (metacity about 20 ms later). Trying again before that would switch
    // back.
    window_manager_round_trip();
    if (wait([&] { return active_window() == target; }, std::chrono::seconds(3))) return attempt;
  }
  return 0;
}

// Drags with the first button from `x`, `y` by `dx`, `dy` in two moves, as
// a hand does: the window manager has handled each step before the next
// comes (a press, motion past its drag threshold and the release all queued
// at once may move nothing). False when xdotool failed.
inline bool drag_pointer(long x, long y, long dx, long dy) {
  const auto step = [](const std::vector<std::string>& args) {
    if (run_program("xdotool", args).status != 0) return false;
    window_manager_round_trip();
    return true;
  };
  const auto by = [](long x_step, long y_step) {
    return std::vector<std::string>{"mousemove_relative", "--", std::to_string(x_step),
                                    std::to_string(y_step)};
  };
  return step({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"}) &&
         step(by(dx / 2, dy / 2)) && step(by(dx - dx / 2, dy - dy / 2)) && step({"mouseup", "1"});
}

}  // namespace brelquin
