// The window coming to the front when the user clicks its desktop notice,
// from wherever it was: iconified, behind other windows, on another
// workspace.
#include "text/failure_report.h"
#include "window/ririv_ido.h"
#include "x11/window_activation.h"

namespace brelquin {

void RIRIV_IDO::bring_to_front() {
  tk_.call({"wm", "deiconify", "."});
  tk_.call({"raise", "."});
  x11::request_activation(Tk_MainWindow(tk_.raw()));
}

std::function<void()> RIRIV_IDO::bring_to_front_from_elsewhere() {
  // The channel refuses work once the controller is gone, so `this` is
  // only used while it lives.
  return [channel = pump_->channel(), this] {
    try {
      channel->run([this] { bring_to_front(); });
    } catch (const std::exception& error) {
      report_failure(describe(error));
    }
  };
}

}  // namespace brelquin
