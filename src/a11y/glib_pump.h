// GLib's default main context run from Tcl's event loop on the UI thread:
// the bridge's D-Bus traffic arrives on GLib's file descriptors, which get
// Tcl file handlers, and GLib's next timeout becomes a Tcl timer. No second
// thread ever touches Tk or the accessible objects.
#pragma once

#include "a11y/atk_library.h"

#include <tcl.h>

#include <vector>

namespace brelquin::a11y {

class GlibPump {
 public:
  explicit GlibPump(const AtkLibrary& lib);
  GlibPump(const GlibPump&) = delete;
  GlibPump& operator=(const GlibPump&) = delete;

  // Runs what GLib has ready, then waits for the next reason to run again.
  void run();
  // Runs it soon, from an idle callback: after we queued a D-Bus message
  // outside GLib's own dispatch.
  void run_soon();

 private:
  static void on_file(ClientData data, int mask);
  static void on_timer(ClientData data);
  static void on_idle(ClientData data);
  void watch(const std::vector<GPollFD>& fds, int timeout_ms);

  const AtkLibrary& lib_;
  GMainContext* context_;
  std::vector<int> watched_fds_;
  Tcl_TimerToken timer_ = nullptr;
  bool idle_pending_ = false;
  bool running_ = false;
};

}  // namespace brelquin::a11y
