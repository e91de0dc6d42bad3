// What tests and benchmarks read of the window that Tk cannot show: the
// rows behind the format list (their format IDs appear nowhere on screen),
// the spinner's state between two ticks, and what the window was made
// with. The program itself never includes this.
#pragma once

#include "window/ririv_ido.h"

#include <vector>

namespace brelquin {

class WindowTestAccess {
 public:
  static const std::vector<FormatRow>& format_rows(const RIRIV_IDO& window) {
    return window._fmt_rows();
  }
  struct Spinner {
    bool running;
    long ticks;         // since the last start
    int pending_ticks;  // tick timers armed, not yet fired or deleted
  };
  static Spinner spinner(const RIRIV_IDO& window) {
    return {window.status_.spinning(), window.status_.ticks(), window.status_.pending_ticks()};
  }
  static const AppConstants& constants(const RIRIV_IDO& window) { return window.constants_; }
  static const UiScale& ui_scale(const RIRIV_IDO& window) { return window.ui_scale_; }
};

}  // namespace brelquin
