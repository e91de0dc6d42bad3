// The window as accessible objects: built from Tk's widget tree, kept in
// step with it (widgets made and destroyed, a dialog opened), and the events
// a screen reader follows when the focus, a checked state, a selection, a
// text or the status line changes. Tk's bindings say when the focus moves
// or a row is chosen; a short timer, running only while the bridge does,
// sees everything else change.
#pragma once

#include "a11y/atk_library.h"
#include "a11y/glib_pump.h"
#include "a11y/widget_nodes.h"
#include "tk/interp.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brelquin::a11y {

class AccessibleTree {
 public:
  AccessibleTree(tk::Interp tk, GlibPump& pump, std::string app_name);
  AccessibleTree(const AccessibleTree&) = delete;
  AccessibleTree& operator=(const AccessibleTree&) = delete;

  AtkObject* root() const { return app_->object; }
  const tk::Interp& tk() const { return tk_; }
  // Builds the objects.
  void build();
  // Starts following the window: its focus, its changes.
  void follow();

  // The caption naming an entry, a list or the pane.
  std::string caption_of(const std::string& path) const;
  // The rows' objects of `list`, as many as it has rows.
  std::vector<AtkObject*> rows_of(WidgetNode& list);
  // Reads everything again and tells what changed.
  void refresh();
  void focus_changed();
  // After we queued events outside GLib's dispatch.
  void flush() { pump_.run_soon(); }

 private:
  struct Seen {
    std::string name;
    std::string text;
    int caret = 0;
    bool checked = false;
    std::vector<int> selected;
    double value = -1;
  };
  WidgetNode* add_widget(const std::string& path, WidgetKind kind, AtkObject* parent);
  void collect(const std::string& parent, std::vector<std::pair<std::string, WidgetKind>>& out);
  void sync_children(AtkObject* parent, std::vector<AtkObject*>& kept,
                     const std::vector<std::pair<std::string, WidgetKind>>& wanted);
  void sync_rows(WidgetNode& list);
  void forget(AtkObject* parent, std::vector<AtkObject*>& kept, size_t index);
  void compare(WidgetNode& node);
  bool appended_only(WidgetNode& node, Seen& seen);
  void announce(const std::string& status_text);
  void emit_text_change(AtkObject* object, const std::string& before, const std::string& after);
  void set_active(AtkObject* window, bool active);
  static void on_poll(ClientData data);

  tk::Interp tk_;
  const AtkLibrary& lib_;
  GlibPump& pump_;
  std::unique_ptr<ApplicationNode> app_holder_;
  ApplicationNode* app_;
  WidgetNode* window_ = nullptr;
  AnnouncerNode* announcer_ = nullptr;
  std::map<std::string, WidgetNode*> nodes_;
  std::map<std::string, std::vector<std::pair<std::string, WidgetKind>>> dialogs_;
  std::map<WidgetNode*, Seen> seen_;
  std::map<WidgetNode*, std::vector<AtkObject*>> rows_;
  std::string focus_;
  std::string active_toplevel_;
  std::string last_announced_;
  bool refreshing_ = false;
};

}  // namespace brelquin::a11y
