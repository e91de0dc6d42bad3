// How much larger than on a 96 dpi screen the window draws what it sizes in
// pixels. Desktops that scale the screen (Cinnamon's "scale 2") say so in
// the X resource Xft.dpi, and Xft draws every font given in points at that
// resolution; paddings, borders, scrollbars and indicators must grow with
// the text, or at 192 dpi the window shows doubled text among 1x controls.
// Every pixel size of the window goes through px(), so the window at 192
// dpi looks like the one at 96 at twice the size. No toolkit here.
#pragma once

#include <optional>

namespace brelquin {

class UiScale {
 public:
  UiScale() = default;
  // For a desktop whose Xft.dpi is `dpi`: dpi / 96. Without Xft.dpi, or
  // with a value no screen has, nothing changes (factor 1).
  static UiScale for_xft_dpi(std::optional<double> dpi);

  double factor() const { return factor_; }
  // `pixels` of the 96 dpi layout on this screen, rounded; a size that is
  // not 0 never rounds to 0.
  long px(long pixels) const;
  // The pixels Tk draws a point with, following Xft.dpi as Xft does (dpi /
  // 72); nothing without Xft.dpi, where Tk keeps what the X server's
  // millimetre size gives.
  std::optional<double> tk_scaling() const { return tk_scaling_; }

 private:
  double factor_ = 1.0;
  std::optional<double> tk_scaling_;
};

}  // namespace brelquin
