// The accessible nodes of the window: one per widget, read through Tk
// when asked (its text, its variable, its selection), and the few that
// stand for more than one widget: the application, a list's rows, the
// verdict announcer.
#pragma once

#include "a11y/accessible_node.h"
#include "tk/interp.h"

#include <string>
#include <vector>

namespace brelquin::a11y {

class AccessibleTree;

// A group is a frame of radio buttons named by its caption.
enum class WidgetKind { window, dialog, group, button, radio, check, entry, list, text, label, status, progress };

// How a widget of Tk class `tk_class` is shown; false for those left out
// (scrollbars, frames, menus).
bool kind_of_class(const std::string& tk_class, WidgetKind& kind);
AtkRole role_of(WidgetKind kind);
Facet facet_of(WidgetKind kind);

class WidgetNode : public AccessibleNode {
 public:
  WidgetNode(AccessibleTree& tree, std::string path, WidgetKind kind)
      : tree_(tree), path_(std::move(path)), kind_(kind) {}

  const std::string& path() const { return path_; }
  WidgetKind kind() const { return kind_; }

  std::string name() override;
  std::vector<AtkObject*> children() override;
  void add_states(AtkStateSet* states) override;
  bool extents(int& x, int& y, int& width, int& height) override;
  bool grab_focus() override;
  std::string action_name() override;
  bool do_action() override;
  std::string text() override;
  int caret() override;
  bool set_caret(int offset) override;
  std::vector<int> selected_children() override;
  bool select_child(int index) override;
  bool clear_selection() override;
  double value() override;
  std::string value_text() override;

  // Whether a radio button or check button is on.
  bool checked();
  bool focused();
  // Children kept by the tree: a window's widgets, a list's rows.
  std::vector<AtkObject*> kept_children;

 private:
  const tk::Interp& tk() const;
  std::string option(const char* name);

  AccessibleTree& tree_;
  std::string path_;
  WidgetKind kind_;
};

// Row `index` of a list.
class ListRowNode : public AccessibleNode {
 public:
  ListRowNode(AccessibleTree& tree, WidgetNode& list, int index)
      : tree_(tree), list_(list), index_(index) {}
  std::string name() override;
  void add_states(AtkStateSet* states) override;
  bool extents(int& x, int& y, int& width, int& height) override;
  std::string action_name() override { return "click"; }
  bool do_action() override;
  bool grab_focus() override;

 private:
  AccessibleTree& tree_;
  WidgetNode& list_;
  int index_;
};

// The application: its window and any dialog open over it.
class ApplicationNode : public AccessibleNode {
 public:
  explicit ApplicationNode(std::string name) : name_(std::move(name)) {}
  std::string name() override { return name_; }
  std::vector<AtkObject*> children() override { return kept_children; }
  std::vector<AtkObject*> kept_children;

 private:
  std::string name_;
};

// Says each new text of the status line: a notification that shows with
// the text as its name, which is what a screen reader speaks when it comes.
class AnnouncerNode : public AccessibleNode {
 public:
  std::string name() override { return text; }
  void add_states(AtkStateSet* states) override;
  std::string text;
  bool shown = false;
};

}  // namespace brelquin::a11y
