/*
 * Keeps a tree of ATK objects in step with the Tk widgets and tells ATK what changed. refresh()
 * does the main work: collect() lists the widgets that should be heard, sync_children() makes and
 * drops objects to match, and compare() holds each widget against the Seen values of the last look
 * and sends signals for the differences. nodes_ finds a widget's node by its path, while seen_ and
 * rows_ are keyed by the node. Bindings, variable traces and a timer all lead to refresh().
 * build() must run before follow(), which already needs the window and the announcer.
 */
#include "a11y/accessible_tree.h"

#include "a11y/atk_types.h"
#include "a11y/tk_answers.h"
#include "window/status_colors.h"
#include "window/widget_paths.h"

#include <algorithm>
#include <cctype>

namespace brelquin::a11y {
namespace {

using tk::Obj;

// Label texts, carets and progress values change without an event bound here, so they are noticed
// by looking; this is about how late that may be.
constexpr int POLL_MS = 150;

// The controls named by the caption above them, and the groups of radio
// buttons by the caption in them.
struct Captioned {
  const char* caption;
  const char* control;
};
// Used twice: caption_of() reads the caption's text for a control, and add_widget() ties the two
// objects together with ATK relations.
constexpr Captioned CAPTIONS[] = {{widget::url_caption, widget::url_entry},
                                  {widget::formats_caption, widget::fmt_list},
                                  {widget::output_caption, widget::log_box},
                                  {widget::mode_caption, widget::mode_group},
                                  {widget::save_caption, widget::save_group}};

// Told by path, since by class these are plain frames, which collect() looks through.
bool is_group(const std::string& path) {
  return path == widget::mode_group || path == widget::save_group;
}

// The status line's text without the spinner's turning mark: the same
// step of work says itself once, however often the mark turns.
std::string without_spinner(const std::string& text) {
  for (const char* frame : SPINNER_FRAMES) {
    const std::string tail = std::string(" ") + frame;
    // The text must be longer than the mark with its space, so a status made of nothing else is
    // kept whole. With a mark M, "Fetching M" becomes "Fetching".
    if (text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
      return text.substr(0, text.size() - tail.size());
  }
  return text;
}

bool says_something(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Through unsigned char, as isalnum() is undefined for negative values. Any byte from 0x80 up
    // belongs to a non-ASCII character and counts as words, so labels in other scripts are not
    // dropped.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte);
  });
}

// ATK counts characters where std::string counts bytes. UTF-8 continuation bytes (10xxxxxx) are
// skipped: "aé" has three bytes and gives 2.
size_t char_count(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

AccessibleTree::AccessibleTree(tk::Interp tk, GlibPump& pump, std::string app_name)
    : tk_(tk), lib_(atk()), pump_(pump) {
  app_holder_ = std::make_unique<ApplicationNode>(std::move(app_name));
  // The plain pointer stays in use after build() has released the holder. That release also means
  // build() can run just once.
  app_ = app_holder_.get();
}

void AccessibleTree::build() {
  // The application object lives as long as the process.
  make_accessible(Facet::plain, ATK_ROLE_APPLICATION, app_holder_.release(), nullptr);
  window_ = add_widget(".", WidgetKind::window, app_->object);
  // The window takes index 0 among the application's children; refresh() relies on it when it sets
  // the dialogs apart.
  app_->kept_children.push_back(window_->object);
  announcer_ = new AnnouncerNode;
  make_accessible(Facet::plain, ATK_ROLE_NOTIFICATION, announcer_, window_->object);
  // The status shown at the start counts as already said, so it is not announced as news.
  last_announced_ = without_spinner(ask(tk_, {widget::status_lbl, "cget", "-text"}));
  refresh();
}

void AccessibleTree::follow() {
  const std::string on_focus = tk_.create_command([this](const tk::Words&) { focus_changed(); });
  const std::string on_change = tk_.create_command([this](const tk::Words&) { refresh(); });
  // The "+" adds our script to those already bound to the event; without it they would be
  // replaced.
  tk_.call({"bind", "all", "<FocusIn>", Obj::text("+" + on_focus)});
  tk_.call({"bind", "all", "<<ListboxSelect>>", Obj::text("+" + on_change)});
  for (const char* variable : {tk_var::site_mode, tk_var::save_dir, tk_var::force_english})
    tk_.try_call({"trace", "add", "variable", variable, "write", Obj::text(on_change)});
  // The focus may have been set before the binding existed, and no FocusIn would tell of it.
  focus_changed();
  Tcl_CreateTimerHandler(POLL_MS, on_poll, this);
}

std::string AccessibleTree::caption_of(const std::string& path) const {
  for (const Captioned& pair : CAPTIONS)
    if (path == pair.control) return ask(tk_, {pair.caption, "cget", "-text"});
  return {};
}

// Makes the node and its object and enters them in nodes_ and seen_. The caller puts the object
// into the parent's child list and sends the signal for it.
WidgetNode* AccessibleTree::add_widget(const std::string& path, WidgetKind kind, AtkObject* parent) {
  auto* node = new WidgetNode(*this, path, kind);
  make_accessible(facet_of(kind), role_of(kind), node, parent);
  nodes_[path] = node;
  // Caption and control may be made in either order. The relation is added when the second of them
  // arrives, as both are found in nodes_ only then; this is why the node is entered above first.
  for (const Captioned& pair : CAPTIONS) {
    const auto caption = nodes_.find(pair.caption);
    const auto control = nodes_.find(pair.control);
    if (caption == nodes_.end() || control == nodes_.end()) continue;
    // Skips pairs that this widget has no part in; they were tied earlier and would get the same
    // relation again.
    if (path != pair.caption && path != pair.control) continue;
    lib_.add_relationship(control->second->object, ATK_RELATION_LABELLED_BY, caption->second->object);
    lib_.add_relationship(caption->second->object, ATK_RELATION_LABEL_FOR, control->second->object);
  }
  // Takes the present state as already known, so the first compare() does not report a new
  // widget's contents as changes.
  Seen& seen = seen_[node];
  seen.name = node->name();
  seen.text = node->text();
  seen.caret = node->caret();
  seen.checked = node->checked();
  seen.selected = node->selected_children();
  seen.value = node->value();
  return node;
}

// The widgets below `parent` a screen reader hears of, in the order they
// were made; frames are looked through, other toplevels left to themselves.
void AccessibleTree::collect(const std::string& parent,
                             std::vector<std::pair<std::string, WidgetKind>>& out) {
  for (const std::string& child : words_of(ask(tk_, {"winfo", "children", Obj::text(parent)}))) {
    // A widget that is its own toplevel is a separate window; refresh() picks the dialogs out of
    // these.
    if (ask(tk_, {"winfo", "toplevel", Obj::text(child)}) == child) continue;
    const std::string tk_class = ask(tk_, {"winfo", "class", Obj::text(child)});
    WidgetKind kind;
    // Must come before the class test, or the frame would be looked through and its buttons listed
    // without their group. What is in the group is collected by refresh() in a second call.
    if (is_group(child)) {
      out.emplace_back(child, WidgetKind::group);
    } else if (kind_of_class(tk_class, kind)) {
      // Has to come before the test for empty labels: the status line keeps its object even while
      // it has no text. Another label that loses its words drops out here and gets a new object
      // when they return.
      if (child == widget::status_lbl) kind = WidgetKind::status;
      // An image without words (a dialog's icon) or a drawn bar between
      // groups (" | ") says nothing.
      if (kind == WidgetKind::label && !says_something(ask(tk_, {Obj::text(child), "cget", "-text"})))
        continue;
      out.emplace_back(child, kind);
    } else if (tk_class == "Frame" || tk_class == "TFrame" || tk_class == "Labelframe" ||
               tk_class == "TLabelframe") {
      collect(child, out);
    }
  }
}

// Takes one object out of its parent's list and tells ATK. `kept` is the list the caller works on,
// which may be a copy of the node's own.
void AccessibleTree::forget(AtkObject* parent, std::vector<AtkObject*>& kept, size_t index) {
  AtkObject* object = kept[index];
  AccessibleNode* node = node_of(object);
  kept.erase(kept.begin() + static_cast<long>(index));
  // Set before the signals, so that a listener asking back during them already gets a defunct
  // object's answers.
  node->gone = true;
  lib_.signal_emit_by_name(parent, "children-changed::remove", static_cast<guint>(index), object);
  lib_.notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
  if (auto* widget = dynamic_cast<WidgetNode*>(node)) {
    // Children go first and from the last to the first, so each index sent is right at the moment
    // it is sent.
    while (!widget->kept_children.empty())
      forget(object, widget->kept_children, widget->kept_children.size() - 1);
    nodes_.erase(widget->path());
    seen_.erase(widget);
    rows_.erase(widget);
  }
  // Last, because the signals and the map entries above still use the object and its node.
  lib_.object_unref(object);
}

void AccessibleTree::sync_children(AtkObject* parent, std::vector<AtkObject*>& kept,
                                   const std::vector<std::pair<std::string, WidgetKind>>& wanted) {
  // Gone first, then the new ones where they stand.
  for (size_t i = kept.size(); i-- > 0;) {
    auto* widget = dynamic_cast<WidgetNode*>(node_of(kept[i]));
    if (!widget) continue;
    // Path and kind must both agree: a path used again for another class of widget gets a new
    // object, since role and interfaces are fixed when the object is made.
    const bool still = std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) {
      return w.first == widget->path() && w.second == widget->kind();
    });
    if (!still) forget(parent, kept, i);
  }
  for (size_t i = 0; i < wanted.size(); ++i) {
    const auto existing = nodes_.find(wanted[i].first);
    // Those already known stay where they are; the order among them is not changed.
    if (existing != nodes_.end()) continue;
    WidgetNode* node = add_widget(wanted[i].first, wanted[i].second, parent);
    // With a and c kept and a, b, c wanted, b has i = 1 and goes between them. The limit keeps the
    // position inside the list.
    const size_t at = std::min(i, kept.size());
    kept.insert(kept.begin() + static_cast<long>(at), node->object);
    lib_.signal_emit_by_name(parent, "children-changed::add", static_cast<guint>(at), node->object);
  }
}

// Brings the rows up to date first, so the answer fits the listbox as it is now and not as the
// last look found it.
std::vector<AtkObject*> AccessibleTree::rows_of(WidgetNode& list) {
  sync_rows(list);
  return rows_[&list];
}

void AccessibleTree::sync_rows(WidgetNode& list) {
  std::vector<AtkObject*>& rows = rows_[&list];
  long size = 0;
  try {
    size = std::stol(ask(tk_, {Obj::text(list.path()), "size"}));
  } catch (const std::exception&) {
    // No usable answer counts as an empty list, and the loop below then drops the rows.
    size = 0;
  }
  // The rows' names are read when asked: a new listing of as many rows
  // keeps its objects, and says its rows changed through their names.
  while (static_cast<long>(rows.size()) > size) forget(list.object, rows, rows.size() - 1);
  // Rows come and go at the end alone, so the index given to a row when it is made stays its
  // position: from 5 to 3 drops rows 4 and 3, and back to 5 makes 3 and 4 anew.
  while (static_cast<long>(rows.size()) < size) {
    auto* row = new ListRowNode(*this, list, static_cast<int>(rows.size()));
    make_accessible(Facet::action, ATK_ROLE_LIST_ITEM, row, list.object);
    rows.push_back(row->object);
    lib_.signal_emit_by_name(list.object, "children-changed::add",
                             static_cast<guint>(rows.size() - 1), row->object);
  }
}

void AccessibleTree::refresh() {
  // A call that comes in while a look is under way returns at once, so the child lists are not
  // changed beneath the loops below.
  if (refreshing_) return;
  refreshing_ = true;
  std::vector<std::pair<std::string, WidgetKind>> wanted;
  collect(".", wanted);
  std::vector<AtkObject*> window_children = window_->kept_children;
  // The announcer stays last among the window's children.
  window_children.erase(std::remove(window_children.begin(), window_children.end(),
                                    announcer_->object),
                        window_children.end());
  // Worked on as a copy and stored back once the announcer is in place again. Objects are brought
  // into line before compare() runs below, which needs a node for each widget.
  sync_children(window_->object, window_children, wanted);
  window_children.push_back(announcer_->object);
  window_->kept_children = window_children;
  for (const auto& [path, kind] : wanted) {
    if (kind != WidgetKind::group) continue;
    // The sync above has made a node for each group wanted, so this finds it and does not enter a
    // null one.
    WidgetNode* group = nodes_[path];
    std::vector<std::pair<std::string, WidgetKind>> inside;
    collect(path, inside);
    sync_children(group->object, group->kept_children, inside);
  }

  // Dialogs over the window (the message box): each an alert of its own.
  std::vector<std::pair<std::string, WidgetKind>> dialogs;
  for (const std::string& child : words_of(ask(tk_, {"winfo", "children", "."}))) {
    if (ask(tk_, {"winfo", "toplevel", Obj::text(child)}) != child) continue;
    if (ask(tk_, {"winfo", "class", Obj::text(child)}) != "Dialog") continue;
    // A dialog that is withdrawn but not destroyed counts as gone, and gets a new object when it
    // is shown again.
    if (ask(tk_, {"winfo", "ismapped", Obj::text(child)}) != "1") continue;
    dialogs.emplace_back(child, WidgetKind::dialog);
  }
  // The window at index 0 is left out: it is a widget node but not among `dialogs`, so
  // sync_children() would forget it.
  std::vector<AtkObject*> app_children(app_->kept_children.begin() + 1, app_->kept_children.end());
  sync_children(app_->object, app_children, dialogs);
  app_children.insert(app_children.begin(), window_->object);
  app_->kept_children = app_children;
  for (const auto& dialog : dialogs) {
    WidgetNode* node = nodes_[dialog.first];
    std::vector<std::pair<std::string, WidgetKind>> inside;
    collect(dialog.first, inside);
    sync_children(node->object, node->kept_children, inside);
  }

  std::vector<WidgetNode*> all;
  for (auto& [path, node] : nodes_) all.push_back(node);
  for (WidgetNode* node : all)
    if (nodes_.count(node->path())) compare(*node);
  refreshing_ = false;
  flush();
}

// Sends a signal for each difference from the last look and stores the new value, so a change is
// told once. What is looked at depends on the kind of widget.
void AccessibleTree::compare(WidgetNode& node) {
  Seen& seen = seen_[&node];
  AtkObject* object = node.object;
  const std::string name = node.name();
  if (name != seen.name) {
    seen.name = name;
    lib_.object_notify(reinterpret_cast<GObject*>(object), "accessible-name");
    if (node.kind() == WidgetKind::status) announce(name);
  }
  if (node.kind() == WidgetKind::radio || node.kind() == WidgetKind::check) {
    const bool checked = node.checked();
    if (checked != seen.checked) {
      seen.checked = checked;
      lib_.notify_state_change(object, ATK_STATE_CHECKED, checked);
    }
  }
  if (node.kind() == WidgetKind::entry || node.kind() == WidgetKind::text ||
      node.kind() == WidgetKind::status) {
    // For the output pane appended_only() is tried first; true means it has dealt with the text
    // itself. Otherwise, and for the short entry and status texts, the whole text is read and
    // compared.
    if (node.kind() != WidgetKind::text || !appended_only(node, seen)) {
      const std::string text = node.text();
      if (text != seen.text) {
        emit_text_change(object, seen.text, text);
        seen.text = text;
      }
    }
    // After the text, so that the offset refers to a text the listener has already been told of.
    const int caret = node.caret();
    if (caret != seen.caret) {
      seen.caret = caret;
      lib_.signal_emit_by_name(object, "text-caret-moved", caret);
    }
  }
  if (node.kind() == WidgetKind::list) {
    // Must come before the selection, whose numbers are used as indexes into the row objects.
    sync_rows(node);
    const std::vector<int> selected = node.selected_children();
    if (selected != seen.selected) {
      const std::vector<AtkObject*>& rows = rows_[&node];
      // Just the rows that differ are told: from {1, 2} to {2, 3}, row 1 is unselected, row 3
      // selected and row 2 left alone. The bounds test is for rows that went away with a shorter
      // listing.
      for (int row : seen.selected)
        if (row < static_cast<int>(rows.size()) &&
            std::find(selected.begin(), selected.end(), row) == selected.end())
          lib_.notify_state_change(rows[row], ATK_STATE_SELECTED, FALSE);
      for (int row : selected)
        if (row < static_cast<int>(rows.size()) &&
            std::find(seen.selected.begin(), seen.selected.end(), row) == seen.selected.end())
          lib_.notify_state_change(rows[row], ATK_STATE_SELECTED, TRUE);
      seen.selected = selected;
      lib_.signal_emit_by_name(object, "selection-changed");
      // The focus stays on the listbox itself, so the first selected row is named as the one now
      // active; without the focus this would speak out of turn.
      if (node.focused() && !selected.empty() && selected.front() < static_cast<int>(rows.size()))
        lib_.signal_emit_by_name(object, "active-descendant-changed", rows[selected.front()]);
    }
  }
  if (node.kind() == WidgetKind::progress) {
    const double value = node.value();
    if (value != seen.value) {
      seen.value = value;
      lib_.object_notify(reinterpret_cast<GObject*>(object), "accessible-value");
    }
  }
}

// The output pane grows by lines at its end while a job runs, and may hold
// a great many: rather than reading it whole at every look, its length and
// its last characters seen tell whether it only grew (then only the new
// end is read) or stayed as it was.
bool AccessibleTree::appended_only(WidgetNode& node, Seen& seen) {
  const Obj pane = Obj::text(node.path());
  long count = 0;
  try {
    // "end-1c" leaves out the newline Tk keeps at the end of every text widget. A failed count
    // returns false, and compare() reads the whole text.
    count = std::stol(ask(tk_, {pane, "count", "-chars", "1.0", "end-1c"}));
  } catch (const std::exception&) {
    return false;
  }
  const long seen_count = static_cast<long>(char_count(seen.text));
  if (count < seen_count) return false;
  // The seen text's last characters must still be where they were.
  const std::string tail = seen.text.substr(seen.text.size() - std::min<size_t>(seen.text.size(), 64));
  // The 64 are bytes, so the cut may fall inside a character. The tail then differs from what Tk
  // returns, and the full comparison takes over.
  const long tail_count = static_cast<long>(char_count(tail));
  // With 1000 ASCII characters seen, the tail is read from 936 to 1000; if the pane now holds
  // 1010, just the 10 from 1000 on are fetched below.
  const std::string at = std::to_string(seen_count - tail_count);
  const std::string end = std::to_string(seen_count);
  if (ask(tk_, {pane, "get", Obj::text("1.0 + " + at + " chars"), Obj::text("1.0 + " + end + " chars")}) !=
      tail)
    return false;
  if (count == seen_count) return true;
  const std::string added = ask(tk_, {pane, "get", Obj::text("1.0 + " + end + " chars"), "end-1c"});
  if (!added.empty())
    lib_.signal_emit_by_name(node.object, "text-insert", static_cast<gint>(seen_count),
                             static_cast<gint>(char_count(added)), added.c_str());
  // Must grow by exactly what was told, since its length is the offset where the next look starts
  // reading.
  seen.text += added;
  return true;
}

void AccessibleTree::emit_text_change(AtkObject* object, const std::string& before,
                                      const std::string& after) {
  // The changed middle: what both share at the start and the end stays.
  size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  while (prefix > 0 && (static_cast<unsigned char>(before[prefix]) & 0xC0) == 0x80) --prefix;
  // Counted within what the prefix left over, so the two cannot overlap: from "aa" to "aaa" the
  // prefix is 2, the suffix 0, and one "a" is inserted at 2.
  size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  // Like the prefix, drawn back to a character's first byte: two characters may share some bytes,
  // and half of one would be invalid UTF-8.
  while (suffix > 0 && (static_cast<unsigned char>(after[after.size() - suffix]) & 0xC0) == 0x80)
    --suffix;
  // Removal and insertion share this offset, and the removal is sent first. From "song.mp4" to
  // "song.mp3" the prefix is 7: "4" is removed at 7, then "3" inserted at 7.
  const gint at = static_cast<gint>(char_count(before.substr(0, prefix)));
  const std::string removed = before.substr(prefix, before.size() - prefix - suffix);
  const std::string inserted = after.substr(prefix, after.size() - prefix - suffix);
  if (!removed.empty())
    lib_.signal_emit_by_name(object, "text-remove", at,
                             static_cast<gint>(char_count(removed)), removed.c_str());
  if (!inserted.empty())
    lib_.signal_emit_by_name(object, "text-insert", at,
                             static_cast<gint>(char_count(inserted)), inserted.c_str());
}

void AccessibleTree::announce(const std::string& status_text) {
  const std::string step = without_spinner(status_text);
  // Compared without the spinner's mark, so a turn of it changes the status line's name but is not
  // announced.
  if (step.empty() || step == last_announced_) return;
  last_announced_ = step;
  AtkObject* object = announcer_->object;
  if (announcer_->shown) {
    // Taken back first, because a state already set would be no change and the new step would not
    // be heard.
    announcer_->shown = false;
    lib_.notify_state_change(object, ATK_STATE_SHOWING, FALSE);
  }
  // Text and name are in place before the notification shows again, so a listener reading it then
  // gets the new step.
  announcer_->text = step;
  lib_.object_notify(reinterpret_cast<GObject*>(object), "accessible-name");
  announcer_->shown = true;
  // Orca 43 speaks a notification as it shows; later ones also hear the
  // status bar's announcement (ATK 2.46 has the signal, older ones not).
  lib_.notify_state_change(object, ATK_STATE_SHOWING, TRUE);
  const auto status = nodes_.find(widget::status_lbl);
  if (status != nodes_.end() && lib_.signal_lookup("announcement", lib_.object_get_type()))
    lib_.signal_emit_by_name(status->second->object, "announcement", step.c_str());
}

void AccessibleTree::set_active(AtkObject* window, bool active) {
  lib_.signal_emit_by_name(window, active ? "activate" : "deactivate");
  lib_.notify_state_change(window, ATK_STATE_ACTIVE, active);
}

void AccessibleTree::focus_changed() {
  // A widget made a moment ago may already have the focus; it needs its node before it is looked
  // up below.
  refresh();
  const std::string focus = ask(tk_, {"focus"});
  if (focus == focus_) return;
  const auto old_node = nodes_.find(focus_);
  if (old_node != nodes_.end())
    lib_.notify_state_change(old_node->second->object, ATK_STATE_FOCUSED, FALSE);
  focus_ = focus;
  // Tk gives an empty focus when another program has it. The toplevel is then empty too, so the
  // old window is deactivated and nothing takes its place.
  const std::string toplevel = focus.empty() ? "" : ask(tk_, {"winfo", "toplevel", Obj::text(focus)});
  if (toplevel != active_toplevel_) {
    const auto old_window = nodes_.find(active_toplevel_);
    if (old_window != nodes_.end()) set_active(old_window->second->object, false);
    active_toplevel_ = toplevel;
    const auto new_window = nodes_.find(toplevel);
    if (new_window != nodes_.end()) set_active(new_window->second->object, true);
  }
  const auto new_node = nodes_.find(focus);
  // A window or dialog holding the focus itself was already told of by its activation above.
  if (new_node != nodes_.end() && new_node->second->kind() != WidgetKind::window &&
      new_node->second->kind() != WidgetKind::dialog) {
    lib_.notify_state_change(new_node->second->object, ATK_STATE_FOCUSED, TRUE);
    lib_.focus_tracker_notify(new_node->second->object);
  }
  flush();
}

void AccessibleTree::on_poll(ClientData data) {
  auto* tree = static_cast<AccessibleTree*>(data);
  tree->refresh();
  // The focus may leave the program without a FocusIn of ours.
  if (ask(tree->tk_, {"focus"}) != tree->focus_) tree->focus_changed();
  // A Tcl timer fires once, so each look arms the next, and does so after its own work: slow looks
  // cannot pile up.
  Tcl_CreateTimerHandler(POLL_MS, on_poll, data);
}

}  // namespace brelquin::a11y
