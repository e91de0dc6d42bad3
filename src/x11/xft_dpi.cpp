#include "x11/xft_dpi.h"

#include "x11/x_requests.h"

#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>

namespace brelquin::x11 {

std::optional<double> xft_dpi(Tk_Window main) {
  if (!main) return std::nullopt;
  Display* display = Tk_Display(main);
  // The resources of the whole display live on the first screen's root.
  const Property resources = read_property(display, RootWindow(display, 0), "RESOURCE_MANAGER");
  if (resources.format != 8 || resources.bytes.empty()) return std::nullopt;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources.bytes.c_str());
  if (!database) return std::nullopt;
  std::optional<double> dpi;
  char* type = nullptr;
  XrmValue value{};
  // The names Xft looks the resource up by.
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    const char* text = value.addr;
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    if (end != text && std::isfinite(number)) dpi = number;
  }
  XrmDestroyDatabase(database);
  return dpi;
}

}  // namespace brelquin::x11
