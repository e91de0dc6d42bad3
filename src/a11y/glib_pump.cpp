#include "a11y/glib_pump.h"

#include <poll.h>

#include <algorithm>
#include <map>

namespace brelquin::a11y {

GlibPump::GlibPump(const AtkLibrary& lib) : lib_(lib), context_(lib.main_context_default()) {
  lib_.main_context_acquire(context_);
}

void GlibPump::run() {
  // A callback that runs Tcl's event loop (a dialog) would bring us back
  // here; GLib's dispatch must not recurse, and the outer run goes on.
  if (running_) return;
  running_ = true;
  std::vector<GPollFD> fds(8);
  int timeout_ms = -1;
  // Bounded, so a flood of messages never starves Tk's own events.
  for (int round = 0; round < 64; ++round) {
    int priority = 0;
    lib_.main_context_prepare(context_, &priority);
    int count;
    while ((count = lib_.main_context_query(context_, priority, &timeout_ms, fds.data(),
                                            static_cast<int>(fds.size()))) >
           static_cast<int>(fds.size()))
      fds.resize(count);
    fds.resize(count);
    for (GPollFD& fd : fds) fd.revents = 0;
    if (count > 0) poll(reinterpret_cast<pollfd*>(fds.data()), fds.size(), 0);
    if (!lib_.main_context_check(context_, priority, fds.data(), count)) break;
    lib_.main_context_dispatch(context_);
    fds.resize(std::max<size_t>(fds.size(), 8));
    timeout_ms = 0;
  }
  running_ = false;
  watch(fds, timeout_ms);
}

void GlibPump::watch(const std::vector<GPollFD>& fds, int timeout_ms) {
  for (int fd : watched_fds_) Tcl_DeleteFileHandler(fd);
  watched_fds_.clear();
  // One Tcl handler per descriptor, for everything GLib waits for on it.
  std::map<int, int> masks;
  for (const GPollFD& fd : fds) {
    int& mask = masks[fd.fd];
    if (fd.events & (G_IO_IN | G_IO_HUP | G_IO_ERR)) mask |= TCL_READABLE;
    if (fd.events & G_IO_OUT) mask |= TCL_WRITABLE;
    if (fd.events & G_IO_PRI) mask |= TCL_EXCEPTION;
  }
  for (const auto& [fd, mask] : masks) {
    if (!mask) continue;
    Tcl_CreateFileHandler(fd, mask, on_file, this);
    watched_fds_.push_back(fd);
  }
  if (timer_) Tcl_DeleteTimerHandler(timer_);
  timer_ = nullptr;
  if (timeout_ms >= 0) timer_ = Tcl_CreateTimerHandler(timeout_ms, on_timer, this);
}

void GlibPump::run_soon() {
  if (idle_pending_) return;
  idle_pending_ = true;
  Tcl_DoWhenIdle(on_idle, this);
}

void GlibPump::on_file(ClientData data, int) { static_cast<GlibPump*>(data)->run(); }

void GlibPump::on_timer(ClientData data) {
  auto* pump = static_cast<GlibPump*>(data);
  pump->timer_ = nullptr;
  pump->run();
}

void GlibPump::on_idle(ClientData data) {
  auto* pump = static_cast<GlibPump*>(data);
  pump->idle_pending_ = false;
  pump->run();
}

}  // namespace brelquin::a11y
