/*
 * Loads libsystemd at run time and fills a table of sd-bus function pointers, all or nothing: the
 * caller gets a table with every entry set, or nullopt.
 */
#include "desktop/sd_bus_library.h"

#include <dlfcn.h>

namespace brelquin {
namespace {

// Function is deduced from the field passed in, so dlsym's untyped address takes that field's
// signature. Nothing checks the name against the field: change the two together.
template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

}  // namespace

std::optional<SdBus> load_sd_bus() {
  // RTLD_NOW makes a library whose functions cannot all be bound fail here, not at a later call.
  void* library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return std::nullopt;
  SdBus bus{};
  // The chain stops at the first missing name. On success the handle stays open, as the pointers
  // hold only while the library is loaded.
  if (resolve(library, "sd_bus_open_user", bus.open_user) &&
      resolve(library, "sd_bus_new", bus.new_bus) &&
      resolve(library, "sd_bus_set_address", bus.set_address) &&
      resolve(library, "sd_bus_set_bus_client", bus.set_bus_client) &&
      resolve(library, "sd_bus_start", bus.start) &&
      resolve(library, "sd_bus_is_ready", bus.is_ready) &&
      resolve(library, "sd_bus_is_open", bus.is_open) &&
      resolve(library, "sd_bus_get_fd", bus.get_fd) &&
      resolve(library, "sd_bus_get_events", bus.get_events) &&
      resolve(library, "sd_bus_get_timeout", bus.get_timeout) &&
      resolve(library, "sd_bus_process", bus.process) &&
      resolve(library, "sd_bus_close_unref", bus.close_unref) &&
      resolve(library, "sd_bus_message_new_method_call", bus.new_method_call) &&
      resolve(library, "sd_bus_message_append", bus.append) &&
      resolve(library, "sd_bus_message_set_auto_start", bus.set_auto_start) &&
      resolve(library, "sd_bus_message_open_container", bus.open_container) &&
      resolve(library, "sd_bus_message_close_container", bus.close_container) &&
      resolve(library, "sd_bus_message_unref", bus.message_unref) &&
      resolve(library, "sd_bus_call_async", bus.call_async) &&
      resolve(library, "sd_bus_match_signal_async", bus.match_signal_async) &&
      resolve(library, "sd_bus_slot_unref", bus.slot_unref) &&
      resolve(library, "sd_bus_message_is_method_error", bus.is_method_error) &&
      resolve(library, "sd_bus_message_get_sender", bus.get_sender) &&
      resolve(library, "sd_bus_message_read", bus.read) &&
      resolve(library, "sd_bus_message_enter_container", bus.enter_container) &&
      resolve(library, "sd_bus_message_exit_container", bus.exit_container))
    return bus;
  // Reached only when a name is missing; the partly filled table is dropped with the library its
  // pointers lead into.
  dlclose(library);
  return std::nullopt;
}

}  // namespace brelquin
