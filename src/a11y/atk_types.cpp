/*
 * Defines the GObject types through which ATK and its bridge see Tk widgets, and forwards their
 * calls to an AccessibleNode. One base type carries the AtkObject and AtkComponent handlers; a
 * subtype per facet adds one more interface. A call arrives at a static handler, which finds the
 * node inside the instance, asks it, and converts the answer to what ATK expects: character
 * offsets, new references or GLib-allocated strings. The AtkUtil hooks give the bridge the root
 * object and let it listen to signals. load_atk() must have succeeded before register_atk_types()
 * runs, and that must come before make_accessible().
 */
#include "a11y/atk_types.h"

#include <tk.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace brelquin::a11y {
namespace {

// The AtkObject must stay the first member: GObject allocates instance_size bytes and treats their
// start as the parent instance. GObject runs no C++ constructors on this memory, which is why the
// node and the string are held by pointer.
struct Accessible {
  AtkObject parent;
  AccessibleNode* node;
  // What get_name and friends hand out stays valid until the next call.
  std::string* answer;
};

struct AccessibleClass {
  AtkObjectClass parent;
};

// The class above our base type, set in class_init, so that finalize can chain up to it.
GObjectClass* parent_class = nullptr;
std::function<AtkObject*()> root_object;
// Indexed by Facet. An entry is 0 until register_atk_types() fills it.
GType types[6] = {};

// Takes void* because ATK passes the same instance as AtkObject*, AtkText*, AtkAction* and so on;
// with GObject these all point to the start of the instance. The cast is unchecked, so the object
// must be of one of our types.
Accessible* self_of(void* object) { return static_cast<Accessible*>(object); }
AccessibleNode* node(void* object) { return self_of(object)->node; }

// Gives a C string an owner for handlers whose caller does not free the result. An object has one
// such buffer, so asking for its action name also replaces the text returned earlier for its name.
const gchar* keep(void* object, std::string text) {
  *self_of(object)->answer = std::move(text);
  return self_of(object)->answer->c_str();
}

// --- character offsets in UTF-8 text ---

// Byte offsets of each character's start, and the end.
std::vector<size_t> char_starts(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a character, the others start one. For "né!", 4 bytes
  // long, the result is 0, 1, 3, 4: three starts and the end. The size is thus one more than the
  // number of characters, and an empty text gives just 0.
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

// Takes character offsets and returns a new GLib string that the caller frees. In "né!", the range
// 1 to 2 becomes bytes 1 to 3, the two bytes of "é".
gchar* substring(const std::string& text, int start, int end) {
  const std::vector<size_t> starts = char_starts(text);
  const int count = static_cast<int>(starts.size()) - 1;
  // ATK passes -1 for "up to the end". The end is settled first because it is the upper bound for
  // the start; a start beyond it yields an empty string.
  if (end < 0 || end > count) end = count;
  start = std::clamp(start, 0, end);
  return atk().strndup(text.c_str() + starts[start], starts[end] - starts[start]);
}

gunichar char_at(const std::string& text, int offset) {
  const std::vector<size_t> starts = char_starts(text);
  // The last entry of starts is the end of the text, not a character, so an offset equal to the
  // character count gives 0 too.
  if (offset < 0 || offset + 1 >= static_cast<int>(starts.size())) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text.c_str() + starts[offset]);
  const size_t length = starts[offset + 1] - starts[offset];
  if (length == 1) return s[0];
  // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for a length of 2, 3 or 4. For "é",
  // bytes C3 A9, C3 & 1F is 3, and the loop makes it (3 << 6) | 29, which is E9 in hexadecimal.
  gunichar c = s[0] & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (s[i] & 0x3F);
  return c;
}

// The piece of `text` around `offset`: a character, a word (with the
// spaces after it), or a line (with its newline).
gchar* piece_at(const std::string& text, int offset, AtkTextGranularity granularity, gint* start,
                gint* end) {
  // One element per character, so the scans below work directly in the offsets ATK uses and never
  // stop inside a UTF-8 sequence.
  std::u32string chars;
  {
    const std::vector<size_t> starts = char_starts(text);
    for (size_t i = 0; i + 1 < starts.size(); ++i) chars.push_back(char_at(text, static_cast<int>(i)));
  }
  const int count = static_cast<int>(chars.size());
  // The offset may equal count, the caret's place after the last character; a request for a
  // character then gives an empty piece.
  offset = std::clamp(offset, 0, count);
  int from = offset, to = offset;
  auto space = [&](int i) { return chars[i] == U' ' || chars[i] == U'\t' || chars[i] == U'\n'; };
  switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
      to = std::min(offset + 1, count);
      break;
    // In "one two", offset 1 gives 0 to 4, "one " with its space, and offset 3, on that space,
    // gives the same piece. A newline is not taken in with the trailing spaces, so a word does not
    // run over into the next line.
    case ATK_TEXT_GRANULARITY_WORD:
      while (from > 0 && !space(from - 1)) --from;
      while (to < count && !space(to)) ++to;
      while (to < count && space(to) && chars[to] != U'\n') ++to;
      break;
    // In "ab\ncd", offset 1 gives 0 to 3, the newline included, and offset 4 gives 3 to 5. The
    // last line may have no newline, hence the check before stepping over it.
    default:  // sentences and paragraphs are the lines of this text
      while (from > 0 && chars[from - 1] != U'\n') --from;
      while (to < count && chars[to] != U'\n') ++to;
      if (to < count) ++to;
      break;
  }
  *start = from;
  *end = to;
  return substring(text, from, to);
}

// Maps the boundaries of the older get_text_at_offset call onto granularities, so both calls share
// piece_at. Word start and word end give the same piece here.
AtkTextGranularity granularity_of(AtkTextBoundary boundary) {
  switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
      return ATK_TEXT_GRANULARITY_CHAR;
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END:
      return ATK_TEXT_GRANULARITY_WORD;
    default:
      return ATK_TEXT_GRANULARITY_LINE;
  }
}

// --- AtkObject ---

const gchar* get_name(AtkObject* object) { return keep(object, node(object)->name()); }

gint get_n_children(AtkObject* object) {
  return static_cast<gint>(node(object)->children().size());
}

// The caller receives a reference of its own and must release it; the node's list only lends its
// pointers. An index out of range gives null.
AtkObject* ref_child(AtkObject* object, gint index) {
  const std::vector<AtkObject*> children = node(object)->children();
  if (index < 0 || index >= static_cast<gint>(children.size())) return nullptr;
  return static_cast<AtkObject*>(atk().object_ref(children[index]));
}

gint get_index_in_parent(AtkObject* object) {
  AtkObject* parent = object->accessible_parent;
  if (!parent) return -1;
  // The parent may be an object of a foreign type, which has no node to read. Only an exact match
  // with a registered type allows node(parent); otherwise the index is unknown, -1. The test on
  // type skips entries not registered yet.
  for (GType type : types)
    if (type && G_TYPE_FROM_INSTANCE(parent) == type) {
      const std::vector<AtkObject*> siblings = node(parent)->children();
      const auto found = std::find(siblings.begin(), siblings.end(), object);
      return found == siblings.end() ? -1 : static_cast<gint>(found - siblings.begin());
    }
  return -1;
}

// The caller owns the returned set. Once a node is marked gone it is no longer asked for states,
// and DEFUNCT alone tells clients still holding the object that its widget no longer exists.
AtkStateSet* ref_state_set(AtkObject* object) {
  AtkStateSet* states = atk().state_set_new();
  if (node(object)->gone)
    atk().state_set_add_state(states, ATK_STATE_DEFUNCT);
  else
    node(object)->add_states(states);
  return states;
}

// Runs when the last reference is dropped, which may be one held outside this program's code. The
// node lives exactly as long as its object, so it must come from new and not be deleted elsewhere.
// The parent's finalize comes last because it goes on to release the instance's own data.
void finalize(GObject* object) {
  delete self_of(object)->node;
  delete self_of(object)->answer;
  parent_class->finalize(object);
}

// Runs for the base type only; subtypes start from a copy of its class and so inherit these
// handlers. If it ran for a subtype too, parent_class would become our own base class and finalize
// would call itself without end.
void class_init(gpointer klass, gpointer) {
  parent_class = static_cast<GObjectClass*>(atk().type_class_peek_parent(klass));
  auto* object_class = static_cast<AtkObjectClass*>(klass);
  object_class->get_name = get_name;
  object_class->get_n_children = get_n_children;
  object_class->ref_child = ref_child;
  object_class->get_index_in_parent = get_index_in_parent;
  object_class->ref_state_set = ref_state_set;
  static_cast<GObjectClass*>(klass)->finalize = finalize;
}

// --- AtkComponent ---

void get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                 AtkCoordType coords) {
  int ex = 0, ey = 0, ew = 0, eh = 0;
  if (!node(component)->extents(ex, ey, ew, eh)) ex = ey = ew = eh = -1;
  if (coords != ATK_XY_SCREEN) {
    // Relative to the window: its frame's origin is taken off.
    AtkObject* window = reinterpret_cast<AtkObject*>(component);
    // Climbs to the enclosing frame or alert, or to the topmost object if there is neither. A
    // widget at 130,90 on the screen inside a frame at 100,50 is reported at 30,40.
    while (window->accessible_parent && window->role != ATK_ROLE_FRAME &&
           window->role != ATK_ROLE_ALERT)
      window = window->accessible_parent;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    if (window != reinterpret_cast<AtkObject*>(component) && node(window)->extents(wx, wy, ww, wh)) {
      ex -= wx;
      ey -= wy;
    }
  }
  // The caller may pass null for a value it does not want.
  if (x) *x = ex;
  if (y) *y = ey;
  if (width) *width = ew;
  if (height) *height = eh;
}

gboolean grab_focus(AtkComponent* component) { return node(component)->grab_focus(); }

void component_init(gpointer iface, gpointer) {
  auto* component = static_cast<AtkComponentIface*>(iface);
  component->get_extents = get_extents;
  component->grab_focus = grab_focus;
}

// --- AtkWindow: signals only ---

void window_init(gpointer, gpointer) {}

// --- AtkAction ---

gboolean do_action(AtkAction* action, gint index) { return index == 0 && node(action)->do_action(); }
// An object has at most one action, at index 0; an empty name from the node means it has none.
gint get_n_actions(AtkAction* action) { return node(action)->action_name().empty() ? 0 : 1; }
const gchar* action_name(AtkAction* action, gint index) {
  return index == 0 ? keep(action, node(action)->action_name()) : nullptr;
}

void action_init(gpointer iface, gpointer) {
  auto* action = static_cast<AtkActionIface*>(iface);
  action->do_action = do_action;
  action->get_n_actions = get_n_actions;
  action->get_name = action_name;
  // Name, localized name and description are the same text, so all three use one handler.
  action->get_localized_name = action_name;
  action->get_description = action_name;
}

// --- AtkText ---

gchar* get_text(AtkText* text, gint start, gint end) { return substring(node(text)->text(), start, end); }
gint get_character_count(AtkText* text) {
  // The entry for the end of the text is not a character, hence the 1 taken off.
  return static_cast<gint>(char_starts(node(text)->text()).size()) - 1;
}
gint get_caret_offset(AtkText* text) { return node(text)->caret(); }
gboolean set_caret_offset(AtkText* text, gint offset) { return node(text)->set_caret(offset); }
gunichar get_character_at_offset(AtkText* text, gint offset) {
  return char_at(node(text)->text(), offset);
}
gchar* get_string_at_offset(AtkText* text, gint offset, AtkTextGranularity granularity,
                            gint* start, gint* end) {
  return piece_at(node(text)->text(), offset, granularity, start, end);
}
gchar* get_text_at_offset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start,
                          gint* end) {
  return piece_at(node(text)->text(), offset, granularity_of(boundary), start, end);
}
// Text selections are not reported; the AtkSelection handlers below deal with selected children, a
// separate matter.
gint get_n_selections(AtkText*) { return 0; }

void text_init(gpointer iface, gpointer) {
  auto* text = static_cast<AtkTextIface*>(iface);
  text->get_text = get_text;
  text->get_character_count = get_character_count;
  text->get_caret_offset = get_caret_offset;
  text->set_caret_offset = set_caret_offset;
  text->get_character_at_offset = get_character_at_offset;
  text->get_string_at_offset = get_string_at_offset;
  text->get_text_at_offset = get_text_at_offset;
  text->get_n_selections = get_n_selections;
}

// --- AtkSelection ---

gboolean add_selection(AtkSelection* selection, gint index) {
  return node(selection)->select_child(index);
}
gboolean clear_selection(AtkSelection* selection) { return node(selection)->clear_selection(); }
// Here index counts among the selected children, whereas add_selection and is_child_selected take
// a child's own index. With children 2 and 5 selected, index 1 returns child 5, with a new
// reference from ref_child.
AtkObject* ref_selection(AtkSelection* selection, gint index) {
  const std::vector<int> selected = node(selection)->selected_children();
  if (index < 0 || index >= static_cast<gint>(selected.size())) return nullptr;
  return ref_child(reinterpret_cast<AtkObject*>(selection), selected[index]);
}
gint get_selection_count(AtkSelection* selection) {
  return static_cast<gint>(node(selection)->selected_children().size());
}
gboolean is_child_selected(AtkSelection* selection, gint index) {
  const std::vector<int> selected = node(selection)->selected_children();
  return std::find(selected.begin(), selected.end(), index) != selected.end();
}

void selection_init(gpointer iface, gpointer) {
  auto* selection = static_cast<AtkSelectionIface*>(iface);
  selection->add_selection = add_selection;
  selection->clear_selection = clear_selection;
  selection->ref_selection = ref_selection;
  selection->get_selection_count = get_selection_count;
  selection->is_child_selected = is_child_selected;
}

// --- AtkValue ---

void set_double(GValue* value, double number) {
  // g_value_init requires a zero-filled GValue, so the one passed in must not hold a value
  // already.
  atk().value_init(value, G_TYPE_DOUBLE);
  atk().value_set_double(value, number);
}
void get_current_value(AtkValue* value, GValue* out) { set_double(out, node(value)->value()); }
void get_minimum_value(AtkValue*, GValue* out) { set_double(out, 0); }
// Values run from 0 to 100; get_range has to state the same limits, since clients may ask through
// either call.
void get_maximum_value(AtkValue*, GValue* out) { set_double(out, 100); }
void get_value_and_text(AtkValue* value, gdouble* number, gchar** text) {
  if (number) *number = node(value)->value();
  // Either output may be null. The text is a new GLib string that the caller frees, unlike the
  // names returned through keep().
  if (text) {
    const std::string shown = node(value)->value_text();
    *text = atk().strndup(shown.c_str(), shown.size());
  }
}
AtkRange* get_range(AtkValue*) { return atk().range_new(0, 100, nullptr); }

void value_init(gpointer iface, gpointer) {
  auto* value = static_cast<AtkValueIface*>(iface);
  value->get_current_value = get_current_value;
  value->get_minimum_value = get_minimum_value;
  value->get_maximum_value = get_maximum_value;
  value->get_value_and_text = get_value_and_text;
  value->get_range = get_range;
}

// --- AtkUtil: the toolkit's side of the bridge ---

struct Listener {
  // Removing an emission hook takes both the signal's id and the hook's id, so both are stored
  // under the number given to the caller.
  guint signal;
  gulong hook;
};
std::map<guint, Listener> listeners;
// Starts at 1 because 0 is what add_global_event_listener returns on failure.
guint next_listener = 1;

// "Gtk:AtkObject:state-change" or "window:activate".
guint add_global_event_listener(GSignalEmissionHook hook, const gchar* event_type) {
  std::string type_name, signal_name;
  const std::string event = event_type ? event_type : "";
  const size_t first = event.find(':');
  if (first == std::string::npos) return 0;
  const size_t second = event.find(':', first + 1);
  // With "window:activate" there is one colon, and the signal "activate" is looked up on
  // AtkWindow. With "Gtk:AtkObject:state-change" the colons are at 3 and 13: the type is the 9
  // characters from 4, the signal is what follows 13, and the toolkit's name is ignored.
  if (event.compare(0, first, "window") == 0 && second == std::string::npos) {
    type_name = "AtkWindow";
    signal_name = event.substr(first + 1);
  } else if (second != std::string::npos) {
    type_name = event.substr(first + 1, second - first - 1);
    signal_name = event.substr(second + 1);
  } else {
    return 0;
  }
  // Finds only types already registered with GObject; an unknown type or signal leaves no hook
  // behind and returns 0.
  const GType type = atk().type_from_name(type_name.c_str());
  if (!type) return 0;
  const guint signal = atk().signal_lookup(signal_name.c_str(), type);
  if (!signal) return 0;
  const gulong id = atk().signal_add_emission_hook(signal, 0, hook, nullptr, nullptr);
  listeners[next_listener] = {signal, id};
  return next_listener++;
}

// An id that is unknown or already removed, 0 included, is ignored.
void remove_global_event_listener(guint id) {
  const auto found = listeners.find(id);
  if (found == listeners.end()) return;
  atk().signal_remove_emission_hook(found->second.signal, found->second.hook);
  listeners.erase(found);
}

// Key events are not offered: 0 tells the caller that no listener was added, and there is nothing
// to remove.
guint add_key_event_listener(AtkKeySnoopFunc, gpointer) { return 0; }
void remove_key_event_listener(guint) {}
AtkObject* get_root() { return root_object(); }
const gchar* get_toolkit_name() { return "Tk"; }
const gchar* get_toolkit_version() { return TK_PATCH_LEVEL; }

// Registers one type below parent. When the parent is ATK's own object type this is our base,
// which gets class_init and AtkComponent; subtypes inherit both, so they add only their extra
// interface.
GType register_type(const char* name, GType parent, GInterfaceInitFunc extra, GType extra_type) {
  const AtkLibrary& l = atk();
  GTypeInfo info{};
  info.class_size = sizeof(AccessibleClass);
  info.class_init = parent == l.object_get_type() ? class_init : nullptr;
  info.instance_size = sizeof(Accessible);
  const GType type = l.type_register_static(parent, name, &info, GTypeFlags(0));
  if (parent == l.object_get_type()) {
    const GInterfaceInfo component{component_init, nullptr, nullptr};
    l.type_add_interface_static(type, l.component_get_type(), &component);
  }
  if (extra) {
    const GInterfaceInfo more{extra, nullptr, nullptr};
    l.type_add_interface_static(type, extra_type, &more);
  }
  return type;
}

// Called from Tcl's C code, which an exception must not pass through, so whatever the action
// throws ends here. The action is deleted in either case, as an idle callback runs once.
void run_deferred(ClientData data) {
  auto* action = static_cast<std::function<void()>*>(data);
  try {
    (*action)();
  } catch (...) {
    // A widget gone meanwhile: nothing to do.
  }
  delete action;
}

}  // namespace

void register_atk_types(std::function<AtkObject*()> root) {
  const AtkLibrary& l = atk();
  // Stored before the hooks are installed below, since get_root calls it and an empty
  // std::function would throw.
  root_object = std::move(root);
  // The base comes first because its type id is the parent of the five subtypes.
  const GType base = register_type("BrelquinAccessible", l.object_get_type(), nullptr, 0);
  types[static_cast<int>(Facet::plain)] = base;
  types[static_cast<int>(Facet::window)] =
      register_type("BrelquinAccessibleWindow", base, window_init, l.window_get_type());
  types[static_cast<int>(Facet::action)] =
      register_type("BrelquinAccessibleAction", base, action_init, l.action_get_type());
  types[static_cast<int>(Facet::text)] =
      register_type("BrelquinAccessibleText", base, text_init, l.text_get_type());
  types[static_cast<int>(Facet::selection)] =
      register_type("BrelquinAccessibleSelection", base, selection_init, l.selection_get_type());
  types[static_cast<int>(Facet::value)] =
      register_type("BrelquinAccessibleValue", base, value_init, l.value_get_type());
  // The interfaces' signals exist once their default vtables do, so the
  // bridge's listeners find them.
  for (GType iface : {l.component_get_type(), l.window_get_type(), l.action_get_type(),
                      l.text_get_type(), l.selection_get_type(), l.value_get_type()})
    l.type_default_interface_ref(iface);
  // The bridge reaches the toolkit through the function pointers in this class. The class
  // reference is never released, which keeps the class and the pointers set here in place.
  auto* util = static_cast<AtkUtilClass*>(l.type_class_ref(l.util_get_type()));
  util->add_global_event_listener = add_global_event_listener;
  util->remove_global_event_listener = remove_global_event_listener;
  util->add_key_event_listener = add_key_event_listener;
  util->remove_key_event_listener = remove_key_event_listener;
  util->get_root = get_root;
  util->get_toolkit_name = get_toolkit_name;
  util->get_toolkit_version = get_toolkit_version;
}

// Creates the object for a node and ties the two together in both directions. The object takes
// over the node and deletes it in finalize; the caller holds the first reference to the object. A
// null parent leaves it unattached.
AtkObject* make_accessible(Facet facet, AtkRole role, AccessibleNode* node, AtkObject* parent) {
  const AtkLibrary& l = atk();
  auto* object = static_cast<AtkObject*>(l.object_new(types[static_cast<int>(facet)], nullptr));
  self_of(object)->node = node;
  self_of(object)->answer = new std::string;
  node->object = object;
  object->role = role;
  // Done last because setting the parent also sends a property notification, and a listener may
  // call straight back into handlers that need the node and the answer string.
  if (parent) l.object_set_parent(object, parent);
  return object;
}

// Valid only for objects from make_accessible(), as the cast behind it is unchecked.
AccessibleNode* node_of(AtkObject* object) { return node(object); }

// Queues the action until Tk's event loop is idle, so that the caller returns first. The action
// runs later, so what it captures must still be valid then; the heap copy made here is freed by
// run_deferred.
void defer(std::function<void()> action) {
  Tcl_DoWhenIdle(run_deferred, new std::function<void()>(std::move(action)));
}

}  // namespace brelquin::a11y
