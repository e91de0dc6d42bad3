#include "window/xft_dpi_scaling.h"

#include "x11/xft_dpi.h"

#include <tk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace brelquin {
namespace {

using tk::Obj;

// The options of each kind of widget the window uses whose defaults are
// sizes in pixels (others, like a button's "3m", follow Tk's scaling).
struct PixelDefaults {
  const char* command;
  std::vector<const char*> options;
};

const std::vector<PixelDefaults>& pixel_defaults() {
  static const std::vector<PixelDefaults> kinds = {
      {"frame", {"-borderwidth", "-highlightthickness", "-padx", "-pady"}},
      {"label", {"-borderwidth", "-highlightthickness", "-padx", "-pady"}},
      {"button", {"-borderwidth", "-highlightthickness", "-padx", "-pady"}},
      {"radiobutton", {"-borderwidth", "-highlightthickness", "-padx", "-pady"}},
      {"checkbutton", {"-borderwidth", "-highlightthickness", "-padx", "-pady"}},
      {"entry",
       {"-borderwidth", "-highlightthickness", "-insertwidth", "-insertborderwidth",
        "-selectborderwidth"}},
      {"listbox", {"-borderwidth", "-highlightthickness", "-selectborderwidth"}},
      {"text",
       {"-borderwidth", "-highlightthickness", "-padx", "-pady", "-insertwidth",
        "-insertborderwidth", "-selectborderwidth"}},
      {"scrollbar", {"-borderwidth", "-highlightthickness", "-width", "-elementborderwidth"}},
      {"menu", {"-borderwidth", "-activeborderwidth"}},
  };
  return kinds;
}

constexpr const char* PROBE = ".brelquin_scale_probe";

// Tk's defaults, read from a widget of each kind, enter the option
// database scaled, where every later widget of the kind finds them.
void scale_pixel_defaults(const tk::Interp& tk, const UiScale& scale) {
  for (const PixelDefaults& kind : pixel_defaults()) {
    tk.call({kind.command, PROBE});
    const std::string widget_class = tk.call({"winfo", "class", PROBE}).str();
    for (const char* option : kind.options) {
      // {-name dbName dbClass default current}
      const std::vector<Obj> described = tk.call({PROBE, "configure", option}).elements();
      if (described.size() != 5) continue;
      const std::optional<long> pixels = described[3].as_long();
      if (!pixels || *pixels <= 0) continue;  // none, or "the border's width" (-1)
      tk.call({"option", "add", Obj::text("*" + widget_class + "." + described[1].str()),
               Obj::number(scale.px(*pixels)), "widgetDefault"});
    }
    tk.call({"destroy", PROBE});
  }
}

// A font given in pixels keeps its pixels under Tk's new scaling (Tk turns
// pixels into points with it, and Xft back with Xft.dpi): it grows here,
// once.
void scale_pixel_fonts(const tk::Interp& tk, const UiScale& scale) {
  for (const Obj& name : tk.call({"font", "names"}).elements()) {
    const std::optional<long> size = tk.call({"font", "configure", name, "-size"}).as_long();
    if (size && *size < 0) tk.call({"font", "configure", name, "-size", Obj::number(scale.px(*size))});
  }
}

}  // namespace

UiScale follow_xft_dpi(const tk::Interp& tk) {
  const UiScale scale = UiScale::for_xft_dpi(x11::xft_dpi(Tk_MainWindow(tk.raw())));
  const std::optional<double> scaling = scale.tk_scaling();
  if (!scaling) return scale;
  tk.call({"tk", "scaling", Obj(Tcl_NewDoubleObj(*scaling))});
  if (scale.factor() == 1.0) return scale;
  scale_pixel_defaults(tk, scale);
  scale_pixel_fonts(tk, scale);
  return scale;
}

}  // namespace brelquin
