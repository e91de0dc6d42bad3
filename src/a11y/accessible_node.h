// What an accessible object answers, asked at the moment a screen reader
// asks: each ATK object of ours holds one node, and every ATK call on it
// comes here. A node whose widget is gone answers as an empty, defunct
// object.
#pragma once

#include <atk/atk.h>

#include <string>
#include <vector>

namespace brelquin::a11y {

// The ATK interfaces an object offers besides AtkComponent.
enum class Facet { plain, window, action, text, selection, value };

class AccessibleNode {
 public:
  virtual ~AccessibleNode() = default;

  virtual std::string name() = 0;
  virtual std::vector<AtkObject*> children() { return {}; }
  virtual void add_states(AtkStateSet*) {}
  // Screen coordinates of the widget.
  virtual bool extents(int&, int&, int&, int&) { return false; }
  virtual bool grab_focus() { return false; }
  // AtkAction: one action at most.
  virtual std::string action_name() { return {}; }
  virtual bool do_action() { return false; }
  // AtkText: the whole text as UTF-8, the caret as a character offset.
  virtual std::string text() { return {}; }
  virtual int caret() { return 0; }
  virtual bool set_caret(int) { return false; }
  // AtkSelection, among the children.
  virtual std::vector<int> selected_children() { return {}; }
  virtual bool select_child(int) { return false; }
  virtual bool clear_selection() { return false; }
  // AtkValue.
  virtual double value() { return 0; }
  virtual std::string value_text() { return {}; }

  AtkObject* object = nullptr;
  bool gone = false;
};

}  // namespace brelquin::a11y
