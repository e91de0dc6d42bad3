// The window's scale from the desktop's Xft.dpi: dpi / 96 for its pixel
// sizes, dpi / 72 for Tk's scaling, nothing without a sensible value.
#include "window/ui_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brelquin {
namespace {

// Missing, zero, negative, NaN and absurdly large values all give a factor of 1 and no Tk scaling.
// That differs from 96 dpi, whose factor is also 1 but which does set a scaling. At 144 dpi the
// two are 144 / 96 = 1.5 and 144 / 72 = 2.
TEST(UiScale, FollowsXftDpi) {
  struct Case {
    std::optional<double> dpi;
    double factor;
    std::optional<double> tk_scaling;
  };
  const Case cases[] = {
      {std::nullopt, 1.0, std::nullopt},
      {96, 1.0, 96 / 72.0},
      {192, 2.0, 192 / 72.0},
      {144, 1.5, 2.0},
      {0, 1.0, std::nullopt},
      {-96, 1.0, std::nullopt},
      {10000, 1.0, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), 1.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi ? std::to_string(*c.dpi) : "none");
    const UiScale scale = UiScale::for_xft_dpi(c.dpi);
    EXPECT_EQ(scale.factor(), c.factor);
    // An assertion, because the optional is dereferenced below.
    ASSERT_EQ(scale.tk_scaling().has_value(), c.tk_scaling.has_value());
    if (c.tk_scaling) {
      EXPECT_DOUBLE_EQ(*scale.tk_scaling(), *c.tk_scaling);
    }
  }
}

// Halves round away from zero: 10 pixels at 1.25 are 12.5 and become 13. At half scale one pixel
// still stays at least one, while zero stays zero.
TEST(UiScale, PixelSizesRoundAndNeverVanish) {
  const UiScale one = UiScale::for_xft_dpi(96);
  const UiScale two = UiScale::for_xft_dpi(192);
  const UiScale one_and_a_quarter = UiScale::for_xft_dpi(120);
  const UiScale small = UiScale::for_xft_dpi(48);
  for (long pixels : {0L, 1L, 2L, 8L, 10L, 1000L}) {
    SCOPED_TRACE(pixels);
    EXPECT_EQ(one.px(pixels), pixels);
    EXPECT_EQ(two.px(pixels), 2 * pixels);
    EXPECT_EQ(one_and_a_quarter.px(pixels), std::lround(pixels * 1.25));
    if (pixels > 0) {
      EXPECT_GE(small.px(pixels), 1);
    }
  }
  EXPECT_EQ(small.px(0), 0);
}

}  // namespace
}  // namespace brelquin
