/*
 * Tests the guard against colour fonts at three points: the version cutoff, the version read from
 * the running library, and the effect of the installed rule on font listing. The last test changes
 * the process's fontconfig state, so it takes its counts before installing the guard.
 */
#include "app/color_font_guard.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace brelquin {
namespace {

int count_color_fonts() {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_COLOR, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const int count = fonts ? fonts->nfont : 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return count;
}

TEST(ColorFontGuard, OnlyLibXftBefore2_3_5NeedsTheGuard) {
  // Versions are encoded as major * 10000 + minor * 100 + revision, so 20304 and 20305 are 2.3.4
  // and 2.3.5, either side of the cutoff.
  const struct {
    int version;
    bool needed;
  } cases[] = {{20100, true}, {20214, true}, {20304, true}, {20305, false},
               {20306, false}, {20400, false}, {30000, false}};
  for (const auto& c : cases) EXPECT_EQ(needs_color_font_guard(c.version), c.needed) << c.version;
}

TEST(ColorFontGuard, RunningLibraryVersionIsReadable) {
  EXPECT_GE(running_xft_version(), 20000);
}

TEST(ColorFontGuard, RuleKeepsColorFontsOutOfMatchingAndLeavesOthers) {
  FcInit();
  const int color_before = count_color_fonts();
  // Without a colour font, a count of zero afterwards would prove nothing.
  if (color_before == 0) GTEST_SKIP() << "no colour font installed to reject";
  FcFontSet* all_before = FcConfigGetFonts(nullptr, FcSetSystem);
  const int fonts_before = all_before ? all_before->nfont : 0;

  ASSERT_TRUE(install_color_font_guard());
  EXPECT_EQ(count_color_fonts(), 0);
  FcFontSet* all_after = FcConfigGetFonts(nullptr, FcSetSystem);
  EXPECT_EQ(all_after ? all_after->nfont : 0, fonts_before - color_before);
}

}  // namespace
}  // namespace brelquin
