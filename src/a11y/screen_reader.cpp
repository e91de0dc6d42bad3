#include "a11y/screen_reader.h"

#include "a11y/a11y_bus_status.h"
#include "a11y/accessible_tree.h"
#include "a11y/atk_library.h"
#include "a11y/atk_types.h"
#include "a11y/glib_pump.h"
#include "tk/interp.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace brelquin::a11y {
namespace {

// Long enough for the window to show first: asking the bus costs a little
// start-up time that the window need not wait for.
constexpr int FIRST_LOOK_MS = 300;

struct ScreenReaderSupport {
  Tcl_Interp* interp;
  std::string app_name;
  std::unique_ptr<A11yBusStatus> status;
  std::unique_ptr<GlibPump> pump;
  std::unique_ptr<AccessibleTree> tree;

  void start_bridge() {
    if (tree) return;
    const std::optional<AtkLibrary> lib = load_atk();
    if (!lib) return;
    pump = std::make_unique<GlibPump>(atk());
    tree = std::make_unique<AccessibleTree>(tk::Interp(interp), *pump, app_name);
    AccessibleTree* built = tree.get();
    register_atk_types([built] { return built->root(); });
    atk().set_prgname(app_name.c_str());
    // The objects first: the bridge reads the root as it starts.
    tree->build();
    // Without the accessibility bus the objects stay unused, unfollowed.
    if (atk().bridge_adaptor_init(nullptr, nullptr) != 0) return;
    tree->follow();
    pump->run();
  }
};

ScreenReaderSupport* support = nullptr;

void first_look(ClientData) {
  support->status = std::make_unique<A11yBusStatus>([] {
    // Out of sd-bus's callback, so the bridge starts on a quiet stack.
    Tcl_DoWhenIdle([](ClientData) { support->start_bridge(); }, nullptr);
  });
  support->status->start();
}

}  // namespace

void offer_to_screen_readers(Tcl_Interp* interp, const char* app_name) {
  // The desktop's way of keeping a program off the accessibility bus.
  const char* no_bridge = std::getenv("NO_AT_BRIDGE");
  if (support || (no_bridge && std::strcmp(no_bridge, "1") == 0)) return;
  support = new ScreenReaderSupport{interp, app_name, nullptr, nullptr, nullptr};
  Tcl_CreateTimerHandler(FIRST_LOOK_MS, first_look, nullptr);
}

}  // namespace brelquin::a11y
