// Whether an assistive technology runs, as the desktop's accessibility bus
// launcher says on the session bus (org.a11y.Status: IsEnabled,
// ScreenReaderEnabled), followed as it changes: a screen reader started
// later is seen within a moment. Before saying so, the accessibility bus
// itself must answer: the bridge's first calls on it wait for their
// answers, so a bus that never answers must keep it from starting. Both
// buses are served from Tcl's event loop on the UI thread; the launcher is
// never started by our asking.
#pragma once

#include "desktop/sd_bus_library.h"

#include <tcl.h>

#include <functional>

namespace brelquin::a11y {

class A11yBusStatus {
 public:
  // `on_enabled` runs (on the UI thread) once either property is seen true
  // and the accessibility bus has answered. Nothing happens without a
  // session bus or libsystemd.
  explicit A11yBusStatus(std::function<void()> on_enabled);
  ~A11yBusStatus();
  A11yBusStatus(const A11yBusStatus&) = delete;
  A11yBusStatus& operator=(const A11yBusStatus&) = delete;

  void start();

 private:
  // One connection served from Tcl's event loop.
  struct Connection {
    sd_bus* bus = nullptr;
    int fd = -1;
    Tcl_TimerToken timer = nullptr;
  };
  void ask();
  void ask_property(const char* name);
  void ask_address();
  void probe(const char* address);
  void process(Connection& connection);
  void watch(Connection& connection);
  void close(Connection& connection);
  void close_all();
  static int on_property(sd_bus_message* reply, void* data, sd_bus_error* error);
  static int on_address(sd_bus_message* reply, void* data, sd_bus_error* error);
  static int on_ping(sd_bus_message* reply, void* data, sd_bus_error* error);
  static int on_change(sd_bus_message* signal, void* data, sd_bus_error* error);
  static void on_file(ClientData data, int mask);
  static void on_timer(ClientData data);
  static void on_probe_file(ClientData data, int mask);
  static void on_probe_timer(ClientData data);
  // sd-bus keeps a call's time limit only once the connection is up; a
  // bus that never finishes its handshake is given up here.
  static void on_probe_deadline(ClientData data);

  std::function<void()> on_enabled_;
  std::optional<SdBus> sd_;
  Connection session_;
  Connection probe_;
  Tcl_TimerToken probe_deadline_ = nullptr;
  sd_bus_slot* properties_match_ = nullptr;
  sd_bus_slot* owner_match_ = nullptr;
  // Asking for the address, or waiting for the accessibility bus.
  bool checking_ = false;
  bool enabled_ = false;
};

}  // namespace brelquin::a11y
