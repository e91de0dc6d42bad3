// Links dropped onto the window from other programs (a link dragged from
// the browser's address bar) replace the address, ready for Get Formats.
// The extension that brings drops is optional. Loading it and registering
// every widget takes about 8 ms, so it happens a moment after start, once
// the window shows. UI thread only.
#pragma once

#include "tk/interp.h"

#include <memory>

namespace brelquin {

class DropTarget;

class Drops {
 public:
  explicit Drops(tk::Interp tk);
  // The pending set-up, or the drops, go with it.
  ~Drops();
  Drops(const Drops&) = delete;
  Drops& operator=(const Drops&) = delete;

  // Drops accepted a moment from now, once the window shows.
  void accept_soon();

 private:
  void accept();
  void take_dropped_text(const tk::Obj& text);
  static void on_setup_timer(ClientData data);

  tk::Interp tk_;
  Tcl_TimerToken setup_timer_ = nullptr;  // until drops are set up
  std::unique_ptr<DropTarget> target_;    // none without the extension
};

}  // namespace brelquin
