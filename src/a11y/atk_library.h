// ATK, its AT-SPI bridge and the GLib they run on, loaded only once an
// assistive technology is running: they and the libraries they bring take
// a few MiB and some start-up time that a run without a screen reader must
// not pay. Only their headers are used at build time.
#pragma once

#include <atk/atk.h>

#include <optional>

namespace brelquin::a11y {

struct AtkLibrary {
  // GLib
  decltype(&g_main_context_default) main_context_default;
  decltype(&g_main_context_acquire) main_context_acquire;
  decltype(&g_main_context_prepare) main_context_prepare;
  decltype(&g_main_context_query) main_context_query;
  decltype(&g_main_context_check) main_context_check;
  decltype(&g_main_context_dispatch) main_context_dispatch;
  decltype(&g_strndup) strndup;
  decltype(&g_set_prgname) set_prgname;
  // GObject
  decltype(&g_type_register_static) type_register_static;
  decltype(&g_type_add_interface_static) type_add_interface_static;
  decltype(&g_type_class_ref) type_class_ref;
  decltype(&g_type_class_peek_parent) type_class_peek_parent;
  decltype(&g_type_default_interface_ref) type_default_interface_ref;
  decltype(&g_type_from_name) type_from_name;
  decltype(&g_object_new) object_new;
  decltype(&g_object_ref) object_ref;
  decltype(&g_object_unref) object_unref;
  decltype(&g_object_notify) object_notify;
  decltype(&g_signal_emit_by_name) signal_emit_by_name;
  decltype(&g_signal_lookup) signal_lookup;
  decltype(&g_signal_add_emission_hook) signal_add_emission_hook;
  decltype(&g_signal_remove_emission_hook) signal_remove_emission_hook;
  decltype(&g_value_init) value_init;
  decltype(&g_value_set_double) value_set_double;
  // ATK
  decltype(&atk_object_get_type) object_get_type;
  decltype(&atk_component_get_type) component_get_type;
  decltype(&atk_action_get_type) action_get_type;
  decltype(&atk_text_get_type) text_get_type;
  decltype(&atk_selection_get_type) selection_get_type;
  decltype(&atk_value_get_type) value_get_type;
  decltype(&atk_window_get_type) window_get_type;
  decltype(&atk_util_get_type) util_get_type;
  decltype(&atk_object_set_parent) object_set_parent;
  decltype(&atk_object_notify_state_change) notify_state_change;
  decltype(&atk_object_add_relationship) add_relationship;
  decltype(&atk_state_set_new) state_set_new;
  decltype(&atk_state_set_add_state) state_set_add_state;
  // Deprecated, yet what the bridge still turns into a "focus:" event.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  decltype(&atk_focus_tracker_notify) focus_tracker_notify;
#pragma GCC diagnostic pop
  decltype(&atk_range_new) range_new;
  // The bridge: atk_bridge_adaptor_init(int*, char***).
  int (*bridge_adaptor_init)(int*, char***);
};

// Nothing when any of them is missing: then the program runs as it would
// without a screen reader. Never unloaded.
std::optional<AtkLibrary> load_atk();

// The library, once load_atk() has succeeded (the callbacks GObject calls
// reach it here).
const AtkLibrary& atk();

}  // namespace brelquin::a11y
