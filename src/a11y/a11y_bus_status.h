// Whether an assistive technology runs, as the desktop's accessibility bus
// launcher says on the session bus (org.a11y.Status: IsEnabled,
// ScreenReaderEnabled), followed as it changes: a screen reader started
// later is seen within a moment. The bus is served from Tcl's event loop on
// the UI thread. The launcher is never started by our asking.
#pragma once

#include "desktop/sd_bus_library.h"

#include <tcl.h>

#include <functional>

namespace brelquin::a11y {

class A11yBusStatus {
 public:
  // `on_enabled` runs (on the UI thread) the first time either property is
  // seen true. Nothing happens without a session bus or libsystemd.
  explicit A11yBusStatus(std::function<void()> on_enabled);
  ~A11yBusStatus();
  A11yBusStatus(const A11yBusStatus&) = delete;
  A11yBusStatus& operator=(const A11yBusStatus&) = delete;

  void start();

 private:
  void ask();
  void ask_property(const char* name);
  void process();
  void watch();
  void close();
  static int on_reply(sd_bus_message* reply, void* data, sd_bus_error* error);
  static int on_change(sd_bus_message* signal, void* data, sd_bus_error* error);
  static void on_file(ClientData data, int mask);
  static void on_timer(ClientData data);

  std::function<void()> on_enabled_;
  std::optional<SdBus> sd_;
  sd_bus* bus_ = nullptr;
  sd_bus_slot* properties_match_ = nullptr;
  sd_bus_slot* owner_match_ = nullptr;
  int fd_ = -1;
  Tcl_TimerToken timer_ = nullptr;
  bool enabled_ = false;
};

}  // namespace brelquin::a11y
