#include "window/ui_scale.h"

#include <cmath>

namespace brelquin {
namespace {

// The layout's own resolution, and what Xft.dpi may sensibly hold: from
// half a 96 dpi screen to ten times one.
constexpr double LAYOUT_DPI = 96.0;
constexpr double POINTS_PER_INCH = 72.0;
constexpr double LEAST_DPI = 48.0;
constexpr double MOST_DPI = 960.0;

}  // namespace

UiScale UiScale::for_xft_dpi(std::optional<double> dpi) {
  UiScale scale;
  if (!dpi || !std::isfinite(*dpi) || *dpi < LEAST_DPI || *dpi > MOST_DPI) return scale;
  scale.factor_ = *dpi / LAYOUT_DPI;
  scale.tk_scaling_ = *dpi / POINTS_PER_INCH;
  return scale;
}

long UiScale::px(long pixels) const {
  if (factor_ == 1.0 || pixels == 0) return pixels;
  const long scaled = std::lround(static_cast<double>(pixels) * factor_);
  if (scaled == 0) return pixels > 0 ? 1 : -1;
  return scaled;
}

}  // namespace brelquin
