// Opening a folder in the desktop's file manager through xdg-open, for a
// desktop with no file manager on the session bus.
#pragma once

#include <string>

namespace brelquin {

// Starts `xdg-open folder` (found through PATH, no shell) and returns at
// once, when `folder` is a folder (or a link to one): xdg-open would open a
// file, or run a launcher. A thread of its own waits for the child, so it
// never lingers unreaped. A child that cannot start is dropped without a
// word.
void open_folder(const std::string& folder);

}  // namespace brelquin
