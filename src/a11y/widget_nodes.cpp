/*
 * Answers questions about the window by querying Tk at the moment they are asked, so a widget's
 * text, state and position are not cached here. The widget's kind steers it: the role, the facet
 * and most WidgetNode methods switch on it. A row has no widget of its own and works through its
 * list's path and index. Presses, focus moves and row choices go through defer(), so their true
 * means accepted, not done.
 */
#include "a11y/widget_nodes.h"

#include "a11y/accessible_tree.h"
#include "a11y/atk_types.h"
#include "a11y/tk_answers.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace brelquin::a11y {
namespace {

using tk::Obj;

// The whole numbers of a Tcl list (a selection, a bounding box).
std::vector<int> numbers(const std::string& list) {
  std::vector<int> out;
  for (const std::string& word : words_of(list)) {
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // Words that are no whole number are dropped: "3 x 7" gives 3 and 7. The result can thus be
    // shorter than the list, and a caller that needs a fixed count must check it.
    if (end && *end == '\0' && !word.empty()) out.push_back(static_cast<int>(value));
  }
  return out;
}

void add(AtkStateSet* states, AtkStateType state) { atk().state_set_add_state(states, state); }

// Tk calls a widget viewable only when its ancestors up to the toplevel are mapped too. A mapped
// widget inside an unmapped frame is therefore VISIBLE but not SHOWING.
void add_shown(const tk::Interp& tk, const std::string& path, AtkStateSet* states) {
  if (ask(tk, {"winfo", "ismapped", Obj::text(path)}) == "1") add(states, ATK_STATE_VISIBLE);
  if (ask(tk, {"winfo", "viewable", Obj::text(path)}) == "1") add(states, ATK_STATE_SHOWING);
}

// Gives the box in screen pixels. When the widget is gone it returns false and leaves the four
// outputs as they were.
bool screen_box(const tk::Interp& tk, const std::string& path, int& x, int& y, int& width,
                int& height) {
  const Obj widget = Obj::text(path);
  if (ask(tk, {"winfo", "exists", widget}) != "1") return false;
  x = static_cast<int>(ask_number(tk, {"winfo", "rootx", widget}));
  y = static_cast<int>(ask_number(tk, {"winfo", "rooty", widget}));
  width = static_cast<int>(ask_number(tk, {"winfo", "width", widget}));
  height = static_cast<int>(ask_number(tk, {"winfo", "height", widget}));
  return true;
}

void choose_row(const tk::Interp& tk, const std::string& path, int index) {
  // What a click on the row does: the row alone selected and active, the
  // list focused, and the list's own event.
  const Obj list = Obj::text(path);
  const Obj row = Obj::number(index);
  // This runs deferred, so the list may have shrunk or gone since the request. A list that is gone
  // answers 0 for its size, which refuses every index; with three rows, index 3 is refused and 2
  // passes.
  if (ask_number(tk, {list, "size"}) <= index || index < 0) return;
  tk.call({list, "selection", "clear", "0", "end"});
  tk.call({list, "selection", "set", row});
  tk.call({list, "activate", row});
  tk.call({list, "see", row});
  tk.try_call({"focus", list});
  // Tk sends this event for the user's own clicks and keys, not for a selection set by command, so
  // handlers bound to it would miss the choice without this line.
  tk.call({"event", "generate", list, "<<ListboxSelect>>"});
}

}  // namespace

// `kind` keeps its old value when the class is not in the table. No class leads to window, dialog,
// group or status; those kinds have to be chosen by the caller.
bool kind_of_class(const std::string& tk_class, WidgetKind& kind) {
  static const std::map<std::string, WidgetKind> kinds = {
      {"Button", WidgetKind::button},   {"TButton", WidgetKind::button},
      {"Radiobutton", WidgetKind::radio}, {"TRadiobutton", WidgetKind::radio},
      {"Checkbutton", WidgetKind::check}, {"TCheckbutton", WidgetKind::check},
      {"Entry", WidgetKind::entry},     {"TEntry", WidgetKind::entry},
      {"Listbox", WidgetKind::list},    {"Text", WidgetKind::text},
      {"Label", WidgetKind::label},     {"TLabel", WidgetKind::label},
      {"TProgressbar", WidgetKind::progress}};
  const auto found = kinds.find(tk_class);
  if (found == kinds.end()) return false;
  kind = found->second;
  return true;
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a kind is added.
AtkRole role_of(WidgetKind kind) {
  switch (kind) {
    case WidgetKind::window: return ATK_ROLE_FRAME;
    case WidgetKind::dialog: return ATK_ROLE_ALERT;
    case WidgetKind::group: return ATK_ROLE_PANEL;
    case WidgetKind::button: return ATK_ROLE_PUSH_BUTTON;
    case WidgetKind::radio: return ATK_ROLE_RADIO_BUTTON;
    case WidgetKind::check: return ATK_ROLE_CHECK_BOX;
    case WidgetKind::entry: return ATK_ROLE_ENTRY;
    case WidgetKind::list: return ATK_ROLE_LIST;
    case WidgetKind::text: return ATK_ROLE_TEXT;
    case WidgetKind::label: return ATK_ROLE_LABEL;
    case WidgetKind::status: return ATK_ROLE_STATUSBAR;
    case WidgetKind::progress: return ATK_ROLE_PROGRESS_BAR;
  }
  return ATK_ROLE_UNKNOWN;
}

// Must keep step with the methods below: the action kinds are those action_name() answers for, and
// the text kinds those with a case in text().
Facet facet_of(WidgetKind kind) {
  switch (kind) {
    case WidgetKind::window:
    case WidgetKind::dialog: return Facet::window;
    case WidgetKind::button:
    case WidgetKind::radio:
    case WidgetKind::check: return Facet::action;
    case WidgetKind::entry:
    case WidgetKind::text:
    case WidgetKind::status: return Facet::text;
    case WidgetKind::list: return Facet::selection;
    case WidgetKind::progress: return Facet::value;
    case WidgetKind::label:
    case WidgetKind::group: return Facet::plain;
  }
  return Facet::plain;
}

// --- WidgetNode ---

const tk::Interp& WidgetNode::tk() const { return tree_.tk(); }

// Empty when the widget is gone and also when its class lacks the option; callers cannot tell the
// two apart.
std::string WidgetNode::option(const char* name) {
  return ask(tk(), {Obj::text(path_), "cget", name});
}

std::string WidgetNode::name() {
  if (gone) return {};
  switch (kind_) {
    case WidgetKind::window:
    case WidgetKind::dialog: return ask(tk(), {"wm", "title", Obj::text(path_)});
    case WidgetKind::group:
    case WidgetKind::entry:
    case WidgetKind::list:
    case WidgetKind::text: return tree_.caption_of(path_);
    case WidgetKind::progress: return {};
    default: return option("-text");
  }
}

std::vector<AtkObject*> WidgetNode::children() {
  if (gone) return {};
  if (kind_ == WidgetKind::list) return tree_.rows_of(*this);
  return kept_children;
}

// Compares the linked variable with the value this button stands for. Of radio buttons sharing a
// variable that holds "b", the one whose -value is "b" is on; a check button compares with
// -onvalue.
bool WidgetNode::checked() {
  if (kind_ != WidgetKind::radio && kind_ != WidgetKind::check) return false;
  const std::string variable = option("-variable");
  if (variable.empty()) return false;
  const std::string value = ask(tk(), {"set", Obj::text(variable)});
  return value == option(kind_ == WidgetKind::radio ? "-value" : "-onvalue");
}

// Tk answers `focus` with an empty string while another application has the focus, so this is
// false then.
bool WidgetNode::focused() { return ask(tk(), {"focus"}) == path_; }

void WidgetNode::add_states(AtkStateSet* states) {
  add_shown(tk(), path_, states);
  const std::string state = option("-state");
  // Classic widgets tell it through -state, themed ones through a flag that `instate` tests. A
  // query the widget does not understand answers empty and counts as not disabled.
  const bool disabled =
      state == "disabled" || ask(tk(), {Obj::text(path_), "instate", "disabled"}) == "1";
  const bool editable_kind = kind_ == WidgetKind::entry || kind_ == WidgetKind::text;
  // A disabled entry or text still counts as enabled and sensitive; it only loses EDITABLE below,
  // so it is reported as read-only, not as greyed out.
  if (!disabled || editable_kind) {
    add(states, ATK_STATE_ENABLED);
    add(states, ATK_STATE_SENSITIVE);
  }
  switch (kind_) {
    case WidgetKind::window:
    case WidgetKind::dialog: {
      const std::string focus = ask(tk(), {"focus"});
      // Active means the focus lies anywhere inside this toplevel: with the focus on .d.ok in a
      // dialog .d, the dialog is active and the main window is not.
      if (!focus.empty() && ask(tk(), {"winfo", "toplevel", Obj::text(focus)}) == path_)
        add(states, ATK_STATE_ACTIVE);
      add(states, kind_ == WidgetKind::dialog ? ATK_STATE_MODAL : ATK_STATE_RESIZABLE);
      return;
    }
    case WidgetKind::radio:
    case WidgetKind::check:
      add(states, ATK_STATE_CHECKABLE);
      if (checked()) add(states, ATK_STATE_CHECKED);
      break;
    case WidgetKind::entry:
      add(states, ATK_STATE_SINGLE_LINE);
      add(states, ATK_STATE_SELECTABLE_TEXT);
      if (!disabled && state != "readonly") add(states, ATK_STATE_EDITABLE);
      break;
    case WidgetKind::text:
      add(states, ATK_STATE_MULTI_LINE);
      add(states, ATK_STATE_SELECTABLE_TEXT);
      if (!disabled) add(states, ATK_STATE_EDITABLE);
      break;
    case WidgetKind::list:
      add(states, ATK_STATE_MANAGES_DESCENDANTS);
      break;
    default:
      break;
  }
  switch (kind_) {
    case WidgetKind::button:
    case WidgetKind::radio:
    case WidgetKind::check:
    case WidgetKind::entry:
    case WidgetKind::list:
    case WidgetKind::text:
      add(states, ATK_STATE_FOCUSABLE);
      if (focused()) add(states, ATK_STATE_FOCUSED);
      break;
    default:
      break;
  }
}

bool WidgetNode::extents(int& x, int& y, int& width, int& height) {
  return !gone && screen_box(tk(), path_, x, y, width, height);
}

bool WidgetNode::grab_focus() {
  if (gone) return false;
  // The lambda runs after this method has returned, so it captures copies of the path and the
  // interpreter and does not depend on this node still existing.
  const std::string path = path_;
  const tk::Interp tk = this->tk();
  defer([tk, path] { tk.try_call({"focus", Obj::text(path)}); });
  return true;
}

// An empty name also means "no action": do_action() uses it to turn the other kinds away.
std::string WidgetNode::action_name() {
  switch (kind_) {
    case WidgetKind::button:
    case WidgetKind::radio:
    case WidgetKind::check: return "click";
    default: return {};
  }
}

bool WidgetNode::do_action() {
  if (gone || action_name().empty()) return false;
  // What a click does: the widget's command (a radio button chosen, the
  // check button toggled), only while the widget is enabled.
  const std::string path = path_;
  const tk::Interp tk = this->tk();
  defer([tk, path] { tk.try_call({Obj::text(path), "invoke"}); });
  return true;
}

std::string WidgetNode::text() {
  if (gone) return {};
  const Obj widget = Obj::text(path_);
  switch (kind_) {
    case WidgetKind::entry: return ask(tk(), {widget, "get"});
    // A Tk text widget keeps a newline of its own at the end; "end-1c" leaves it out, so "Hello"
    // does not read as "Hello" and a line break.
    case WidgetKind::text: return ask(tk(), {widget, "get", "1.0", "end-1c"});
    case WidgetKind::status: return option("-text");
    default: return {};
  }
}

int WidgetNode::caret() {
  if (gone) return 0;
  const Obj widget = Obj::text(path_);
  if (kind_ == WidgetKind::entry) return static_cast<int>(ask_number(tk(), {widget, "index", "insert"}));
  // Text indices are line.column, so the offset is counted from the start, line breaks included:
  // the caret at 2.3 after a five-character first line gives 5 + 1 + 3 = 9.
  if (kind_ == WidgetKind::text)
    return static_cast<int>(ask_number(tk(), {widget, "count", "-chars", "1.0", "insert"}));
  return 0;
}

// Takes offsets as caret() gives them: 9 becomes "1.0 + 9 chars", which is 2.3 again after a
// five-character first line. The caret moves at once, without defer().
bool WidgetNode::set_caret(int offset) {
  if (gone) return false;
  const Obj widget = Obj::text(path_);
  if (kind_ == WidgetKind::entry) return tk().try_call({widget, "icursor", Obj::number(offset)});
  if (kind_ == WidgetKind::text)
    return tk().try_call(
        {widget, "mark", "set", "insert", Obj::text("1.0 + " + std::to_string(offset) + " chars")});
  return false;
}

std::vector<int> WidgetNode::selected_children() {
  if (gone || kind_ != WidgetKind::list) return {};
  return numbers(ask(tk(), {Obj::text(path_), "curselection"}));
}

// The index is not checked here: choose_row() compares it with the list's size when it runs, and
// drops it silently if it is out of range.
bool WidgetNode::select_child(int index) {
  if (gone || kind_ != WidgetKind::list) return false;
  const std::string path = path_;
  const tk::Interp tk = this->tk();
  defer([tk, path, index] { choose_row(tk, path, index); });
  return true;
}

// Runs at once and sends no <<ListboxSelect>>, unlike the deferred select_child().
bool WidgetNode::clear_selection() {
  if (gone || kind_ != WidgetKind::list) return false;
  return tk().try_call({Obj::text(path_), "selection", "clear", "0", "end"});
}

double WidgetNode::value() {
  if (gone || kind_ != WidgetKind::progress) return 0;
  return std::atof(option("-value").c_str());
}

std::string WidgetNode::value_text() {
  const double shown = value();
  // Adding 0.5 before the cast rounds to the nearest whole number: 41.6 becomes 42.1 and shows as
  // "42%".
  return std::to_string(static_cast<int>(shown + 0.5)) + "%";
}

// --- ListRowNode ---

std::string ListRowNode::name() {
  // The node holds an index, not the row's text, so once rows are inserted above, it names
  // whatever row now stands at that index.
  if (gone) return {};
  return ask(tree_.tk(), {Obj::text(list_.path()), "get", Obj::number(index_)});
}

void ListRowNode::add_states(AtkStateSet* states) {
  // `winfo` knows only widgets, so the list's visibility stands in for the row's.
  add_shown(tree_.tk(), list_.path(), states);
  add(states, ATK_STATE_ENABLED);
  add(states, ATK_STATE_SENSITIVE);
  add(states, ATK_STATE_SELECTABLE);
  add(states, ATK_STATE_FOCUSABLE);
  const std::vector<int> selected = list_.selected_children();
  if (std::find(selected.begin(), selected.end(), index_) != selected.end())
    add(states, ATK_STATE_SELECTED);
  // The fallback is -1 because the usual 0 would mark the first row as focused whenever Tk gives
  // no answer.
  if (list_.focused() &&
      ask_number(tree_.tk(), {Obj::text(list_.path()), "index", "active"}, -1) == index_)
    add(states, ATK_STATE_FOCUSED);
}

bool ListRowNode::extents(int& x, int& y, int& width, int& height) {
  if (gone || !screen_box(tree_.tk(), list_.path(), x, y, width, height)) return false;
  const std::vector<int> box =
      numbers(ask(tree_.tk(), {Obj::text(list_.path()), "bbox", Obj::number(index_)}));
  // Tk gives no box for a row scrolled out of view. The outputs already hold the list's own box by
  // now, so they mean nothing to the caller when this returns false.
  if (box.size() != 4) return false;
  // The row's box is relative to the list: a list at 200,300 with the row box "2 19 80 17" puts
  // the row at 202,319, 80 wide and 17 high.
  x += box[0];
  y += box[1];
  width = box[2];
  height = box[3];
  return true;
}

bool ListRowNode::do_action() {
  if (gone) return false;
  const std::string path = list_.path();
  const int index = index_;
  const tk::Interp tk = tree_.tk();
  defer([tk, path, index] { choose_row(tk, path, index); });
  return true;
}

// Tk can focus the list but not a single row, so focusing a row chooses it, which also changes the
// selection.
bool ListRowNode::grab_focus() { return do_action(); }

// --- AnnouncerNode ---

void AnnouncerNode::add_states(AtkStateSet* states) {
  // While hidden it reports no states at all; both appear together once `shown` is set.
  if (!shown) return;
  add(states, ATK_STATE_VISIBLE);
  add(states, ATK_STATE_SHOWING);
}

}  // namespace brelquin::a11y
