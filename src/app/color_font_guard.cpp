#include "app/color_font_guard.h"

#include <X11/Xft/Xft.h>
#include <fontconfig/fontconfig.h>

namespace brelquin {

int running_xft_version() { return XftGetVersion(); }

bool needs_color_font_guard(int xft_version) { return xft_version < 20305; }

std::string color_font_rejection_rule() {
  return R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <selectfont>
    <rejectfont>
      <pattern><patelt name="color"><bool>true</bool></patelt></pattern>
    </rejectfont>
  </selectfont>
</fontconfig>
)";
}

bool install_color_font_guard() {
  FcConfig* config = FcConfigCreate();
  if (!config) return false;
  const std::string rule = color_font_rejection_rule();
  const bool loaded =
      FcConfigParseAndLoad(config, nullptr, FcTrue) &&
      FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rule.c_str()),
                                     FcTrue) &&
      FcConfigBuildFonts(config);
  if (!loaded || !FcConfigSetCurrent(config)) {
    FcConfigDestroy(config);
    return false;
  }
  // Not destroyed: it stays the current configuration for the whole run, and
  // older fontconfig releases take no reference of their own in SetCurrent.
  return true;
}

void guard_against_color_font_crash() {
  if (needs_color_font_guard(running_xft_version())) install_color_font_guard();
}

}  // namespace brelquin
