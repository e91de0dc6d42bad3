/*
 * Opens the bridge, GLib, GObject and ATK at run time and fills one AtkLibrary table with the
 * functions the rest of the program calls through. load_atk() hands each opened library to its
 * resolve helper, which looks the functions up by name. The finished table is kept in one shared
 * copy that atk() returns, so load_atk() has to succeed before code calls through atk().
 */
#include "a11y/atk_library.h"

#include <dlfcn.h>

namespace brelquin::a11y {
namespace {

// Stays all null until load_atk() has found the whole set, so a half-filled table is never visible
// through atk().
AtkLibrary loaded{};

// Function is deduced from the table's field, which carries the type from the library's own
// header, so the cast matches the declared signature. The field is written even on failure, when
// it becomes null.
template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// The && chain stops at the first name not found and leaves the later fields null, so a false
// result means the table must be dropped. A function added to AtkLibrary needs its line in one of
// these chains, or its pointer stays null without an error.
bool resolve_glib(void* glib, AtkLibrary& l) {
  return resolve(glib, "g_main_context_default", l.main_context_default) &&
         resolve(glib, "g_main_context_acquire", l.main_context_acquire) &&
         resolve(glib, "g_main_context_prepare", l.main_context_prepare) &&
         resolve(glib, "g_main_context_query", l.main_context_query) &&
         resolve(glib, "g_main_context_check", l.main_context_check) &&
         resolve(glib, "g_main_context_dispatch", l.main_context_dispatch) &&
         resolve(glib, "g_strndup", l.strndup) && resolve(glib, "g_set_prgname", l.set_prgname);
}

bool resolve_gobject(void* gobject, AtkLibrary& l) {
  return resolve(gobject, "g_type_register_static", l.type_register_static) &&
         resolve(gobject, "g_type_add_interface_static", l.type_add_interface_static) &&
         resolve(gobject, "g_type_class_ref", l.type_class_ref) &&
         resolve(gobject, "g_type_class_peek_parent", l.type_class_peek_parent) &&
         resolve(gobject, "g_type_default_interface_ref", l.type_default_interface_ref) &&
         resolve(gobject, "g_type_from_name", l.type_from_name) &&
         resolve(gobject, "g_object_new", l.object_new) &&
         resolve(gobject, "g_object_ref", l.object_ref) &&
         resolve(gobject, "g_object_unref", l.object_unref) &&
         resolve(gobject, "g_object_notify", l.object_notify) &&
         resolve(gobject, "g_signal_emit_by_name", l.signal_emit_by_name) &&
         resolve(gobject, "g_signal_lookup", l.signal_lookup) &&
         resolve(gobject, "g_signal_add_emission_hook", l.signal_add_emission_hook) &&
         resolve(gobject, "g_signal_remove_emission_hook", l.signal_remove_emission_hook) &&
         resolve(gobject, "g_value_init", l.value_init) &&
         resolve(gobject, "g_value_set_double", l.value_set_double);
}

bool resolve_atk(void* lib, AtkLibrary& l) {
  return resolve(lib, "atk_object_get_type", l.object_get_type) &&
         resolve(lib, "atk_component_get_type", l.component_get_type) &&
         resolve(lib, "atk_action_get_type", l.action_get_type) &&
         resolve(lib, "atk_text_get_type", l.text_get_type) &&
         resolve(lib, "atk_selection_get_type", l.selection_get_type) &&
         resolve(lib, "atk_value_get_type", l.value_get_type) &&
         resolve(lib, "atk_window_get_type", l.window_get_type) &&
         resolve(lib, "atk_util_get_type", l.util_get_type) &&
         resolve(lib, "atk_object_set_parent", l.object_set_parent) &&
         resolve(lib, "atk_object_notify_state_change", l.notify_state_change) &&
         resolve(lib, "atk_object_add_relationship", l.add_relationship) &&
         resolve(lib, "atk_state_set_new", l.state_set_new) &&
         resolve(lib, "atk_state_set_add_state", l.state_set_add_state) &&
         resolve(lib, "atk_focus_tracker_notify", l.focus_tracker_notify) &&
         resolve(lib, "atk_range_new", l.range_new);
}

}  // namespace

std::optional<AtkLibrary> load_atk() {
  // The bridge needs the rest; opening each by its soname finds the copies
  // the bridge itself brings, so each is loaded once.
  void* bridge = dlopen("libatk-bridge-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  // Without the bridge nothing could reach a screen reader, so the other libraries are not opened
  // at all.
  if (!bridge) return std::nullopt;
  // RTLD_NOW makes a library with unresolved symbols fail here instead of at some later call. The
  // three handles are tested together below.
  void* glib = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  void* gobject = dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  void* atk_lib = dlopen("libatk-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
  AtkLibrary l{};
  if (glib && gobject && atk_lib && resolve_glib(glib, l) && resolve_gobject(gobject, l) &&
      resolve_atk(atk_lib, l) && resolve(bridge, "atk_bridge_adaptor_init", l.bridge_adaptor_init)) {
    // Copied only after the last lookup has succeeded; the caller gets a copy of its own with the
    // same pointers.
    loaded = l;
    return l;
  }
  // What was loaded stays: unloading GLib is never safe once it has run.
  return std::nullopt;
}

// The reference is to the static table, so one taken before loading sees the pointers once they
// are filled in.
const AtkLibrary& atk() { return loaded; }

}  // namespace brelquin::a11y
