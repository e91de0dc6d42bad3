// The GObject side of our accessible objects: the types that subclass
// AtkObject with the interfaces each facet offers, every method handed to
// the object's AccessibleNode, and the toolkit hooks of AtkUtil the bridge
// asks for (the root, the event listeners).
#pragma once

#include "a11y/accessible_node.h"
#include "a11y/atk_library.h"

#include <functional>

namespace brelquin::a11y {

// Registers the types and AtkUtil's hooks; `root` answers atk_get_root().
// Once, before the bridge starts.
void register_atk_types(std::function<AtkObject*()> root);

// A new object (one reference, the caller's) that owns `node`.
AtkObject* make_accessible(Facet facet, AtkRole role, AccessibleNode* node, AtkObject* parent);

AccessibleNode* node_of(AtkObject* object);

// Runs `action` on the UI thread once the current D-Bus call has been
// answered: what a screen reader asks for (a press, a focus) may open a
// dialog that runs Tcl's event loop, which must not happen inside GLib's
// dispatch.
void defer(std::function<void()> action);

}  // namespace brelquin::a11y
