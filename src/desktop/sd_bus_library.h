// sd-bus from libsystemd, loaded when the first notice is sent: the library
// and those it needs take about 1 MiB of memory (and a little start-up
// time), which a run that never sends a notice should not carry.
#pragma once

#include <systemd/sd-bus.h>

#include <optional>

namespace brelquin {

struct SdBus {
  decltype(&sd_bus_open_user) open_user;
  decltype(&sd_bus_new) new_bus;
  decltype(&sd_bus_set_address) set_address;
  decltype(&sd_bus_set_bus_client) set_bus_client;
  decltype(&sd_bus_start) start;
  decltype(&sd_bus_is_ready) is_ready;
  decltype(&sd_bus_is_open) is_open;
  decltype(&sd_bus_get_fd) get_fd;
  decltype(&sd_bus_get_events) get_events;
  decltype(&sd_bus_get_timeout) get_timeout;
  decltype(&sd_bus_process) process;
  decltype(&sd_bus_close_unref) close_unref;
  decltype(&sd_bus_message_new_method_call) new_method_call;
  decltype(&sd_bus_message_append) append;
  decltype(&sd_bus_message_set_auto_start) set_auto_start;
  decltype(&sd_bus_message_open_container) open_container;
  decltype(&sd_bus_message_close_container) close_container;
  decltype(&sd_bus_message_unref) message_unref;
  decltype(&sd_bus_call_async) call_async;
  decltype(&sd_bus_match_signal_async) match_signal_async;
  decltype(&sd_bus_slot_unref) slot_unref;
  decltype(&sd_bus_message_is_method_error) is_method_error;
  decltype(&sd_bus_message_get_sender) get_sender;
  decltype(&sd_bus_message_read) read;
  decltype(&sd_bus_message_enter_container) enter_container;
  decltype(&sd_bus_message_exit_container) exit_container;
};

// Nothing when libsystemd (237 or later) is missing: then there are no
// notices. Never unloaded: the notifier thread uses it until the process
// ends.
std::optional<SdBus> load_sd_bus();

}  // namespace brelquin
