#include "window/indicators.h"

#include <tk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace brelquin {

using tk::Obj;

namespace {

// A widget made only to read Tk's defaults from, and destroyed at once.
constexpr const char* PROBE = ".brelquin_scale_probe";

// Tk's indicator designs at 1x: '.' shows the widget's background (left
// transparent), 'd' and 'l' the dark and light shades of a sunken border,
// 'w' the indicator's fill (its select colour), 'k' the mark (foreground).
constexpr std::array<std::string_view, 12> RADIO_OFF = {
    "............", "....dddd....", "..ddwwwwdd..", "..dwwwwwwl..",
    ".dwwwwwwwwl.", ".dwwwwwwwwl.", ".dwwwwwwwwl.", ".dwwwwwwwwl.",
    "..dwwwwwwl..", "..llwwwwll..", "....llll....", "............"};
constexpr std::array<std::string_view, 12> RADIO_ON = {
    "............", "....dddd....", "..ddwwwwdd..", "..dwwwwwwl..",
    ".dwwwkkwwwl.", ".dwwkkkkwwl.", ".dwwkkkkwwl.", ".dwwwkkwwwl.",
    "..dwwwwwwl..", "..llwwwwll..", "....llll....", "............"};
constexpr std::array<std::string_view, 13> CHECK_OFF = {
    ".............", ".ddddddddddl.", ".dwwwwwwwwwl.", ".dwwwwwwwwwl.", ".dwwwwwwwwwl.",
    ".dwwwwwwwwwl.", ".dwwwwwwwwwl.", ".dwwwwwwwwwl.", ".dwwwwwwwwwl.", ".dwwwwwwwwwl.",
    ".dwwwwwwwwwl.", ".lllllllllll.", "............."};
constexpr std::array<std::string_view, 13> CHECK_ON = {
    ".............", ".ddddddddddl.", ".dwwwwwwwwwl.", ".dwwwwwwwkwl.", ".dwwwwwwkkwl.",
    ".dwkwwwkkkwl.", ".dwkkwkkkwwl.", ".dwkkkkkwwwl.", ".dwwkkkwwwwl.", ".dwwwkwwwwwl.",
    ".dwwwwwwwwwl.", ".lllllllllll.", "............."};

struct Rgb {
  long r, g, b;  // 0 to 65535, as Tk's winfo rgb gives them
};

std::string hex(const Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02lx%02lx%02lx", c.r >> 8, c.g >> 8, c.b >> 8);
  return text;
}

Rgb rgb_of(const tk::Interp& tk, const Obj& color) {
  const std::vector<Obj> parts = tk.call({"winfo", "rgb", ".", color}).elements();
  return {tk::number(parts.at(0)), tk::number(parts.at(1)), tk::number(parts.at(2))};
}

// The shades Tk draws a 3D border of background `bg` in (its rule for
// colour screens, so the indicator matches the borders around it).
constexpr long MAX_INTENSITY = 65535;

Rgb dark_shade(const Rgb& bg) {
  constexpr long MAX = MAX_INTENSITY;
  if (bg.r * 0.5 * bg.r + bg.g * 1.0 * bg.g + bg.b * 0.28 * bg.b < MAX * 0.05 * MAX)
    return {(MAX + 3 * bg.r) / 4, (MAX + 3 * bg.g) / 4, (MAX + 3 * bg.b) / 4};
  return {60 * bg.r / 100, 60 * bg.g / 100, 60 * bg.b / 100};
}

Rgb light_shade(const Rgb& bg) {
  constexpr long MAX = MAX_INTENSITY;
  if (bg.g > MAX * 0.95) return {90 * bg.r / 100, 90 * bg.g / 100, 90 * bg.b / 100};
  const auto lift = [](long c) {
    return std::max(std::min(14 * c / 10, MAX_INTENSITY), (MAX_INTENSITY + c) / 2);
  };
  return {lift(bg.r), lift(bg.g), lift(bg.b)};
}

// Draws `design` into a new photo image `width` pixels wide, `size` high,
// scaled to `size` pixels and centred at `centre`; what '.' marks stays
// transparent.
template <std::size_t N>
void draw(const tk::Interp& tk, const std::string& image, const std::array<std::string_view, N>& design,
          long width, long size, long centre, const std::string colors[4]) {
  tk.call({"image", "create", "photo", Obj::text(image), "-width", Obj::number(width), "-height",
           Obj::number(size)});
  const long left = std::clamp(centre - size / 2, 0L, std::max(width - size, 0L));
  const auto source = [&](long at) { return static_cast<std::size_t>(at * static_cast<long>(N) / size); };
  for (long y = 0; y < size; ++y) {
    const std::string_view row = design[source(y)];
    // One rectangle per run of one colour in the scaled row.
    for (long x = 0; x < size;) {
      const char code = row[source(x)];
      long end = x + 1;
      while (end < size && row[source(end)] == code) ++end;
      const std::size_t which = std::string_view("dlwk").find(code);
      if (which != std::string_view::npos)
        tk.call({Obj::text(image), "put", Obj::text(colors[which]), "-to", Obj::number(left + x),
                 Obj::number(y), Obj::number(left + end), Obj::number(y + 1)});
      x = end;
    }
  }
}

}  // namespace

tk::Words indicator_options(const tk::Interp& tk, const UiScale& scale, Indicator kind) {
  if (scale.factor() == 1.0) return {};
  const bool radio = kind == Indicator::radio;
  const std::string off = radio ? "::brelquin::radio_off" : "::brelquin::check_off";
  const std::string on = radio ? "::brelquin::radio_on" : "::brelquin::check_on";
  const char* command = radio ? "radiobutton" : "checkbutton";
  // The kind's defaults (the option database's, already scaled).
  tk.call({command, PROBE});
  const auto option = [&](const char* name) { return tk.call({PROBE, "cget", name}); };
  const Obj font = option("-font");
  const Obj bg = option("-background");
  const long border = tk::number(option("-borderwidth"));
  const long padx = tk::number(option("-padx"));
  const long pady = tk::number(option("-pady"));
  if (tk.call({"lsearch", "-exact", tk.call({"image", "names"}), Obj::text(off)}).str() == "-1") {
    const Rgb background = rgb_of(tk, bg);
    const std::string colors[4] = {hex(dark_shade(background)), hex(light_shade(background)),
                                   hex(rgb_of(tk, option("-selectcolor"))),
                                   hex(rgb_of(tk, option("-foreground")))};
    // Tk leaves the indicator a square as high as a line (four fifths of
    // one for a check box) and the width of a "0" beside it, and centres
    // its pattern there; the text follows after that space.
    const long line = tk::number(tk.call({"font", "metrics", font, "-linespace"}));
    const long digit = tk::number(tk.call({"font", "measure", font, "0"}));
    const long diameter = radio ? line : line * 80 / 100;
    const long space = diameter + digit;
    const long size = scale.px(radio ? 12 : 13);
    // The gap between image and text is the padding, the border's width
    // included (see below).
    const long width = std::max(size, space - padx - border);
    if (radio) {
      draw(tk, off, RADIO_OFF, width, size, space / 2, colors);
      draw(tk, on, RADIO_ON, width, size, space / 2, colors);
    } else {
      draw(tk, off, CHECK_OFF, width, size, space / 2, colors);
      draw(tk, on, CHECK_ON, width, size, space / 2, colors);
    }
  }
  tk.call({"destroy", PROBE});
  // The button itself shows the images; its border (drawn sunken while it
  // is selected, once there is no indicator of Tk's) gives way to padding
  // of the same size, and selecting it changes no colour.
  return {"-indicatoron", "0",          "-compound",     "left",
          "-image",       Obj::text(off), "-selectimage", Obj::text(on),
          "-selectcolor", "",           "-offrelief",    "flat",
          "-borderwidth", "0",          "-padx",         Obj::number(padx + border),
          "-pady",        Obj::number(pady + border)};
}

}  // namespace brelquin
