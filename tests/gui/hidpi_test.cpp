// The window on a scaled screen: where the desktop sets Xft.dpi (192 for
// Cinnamon's "scale 2"), Tk's scaling follows it and every size the window
// gives in pixels grows with the text, so the window at 192 dpi looks like
// the one at 96 at twice the size; on a 2560x1440 laptop screen with a
// panel it still fits. Without Xft.dpi nothing changes. Each screen is an
// X server of its own; screenshots go to the folder the tests print.
#include "app/startup.h"
#include "fit_checks.h"
#include "support/private_display.h"
#include "support/scoped_env.h"
#include "tk/tk_app.h"

#include <cstdio>
#include <filesystem>
#include <map>

namespace brelquin {
namespace {

using tk::Obj;

// Where the screenshots go: screenshots/ in the folder the test runs in.
std::string screenshot_path(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

// The window "." of `tk` as the X server of DISPLAY shows it.
void take_screenshot(const tk::Interp& tk, const std::string& name) {
  const auto winfo = [&](const char* what) { return tk.call({"winfo", what, "."}).str(); };
  const std::string path = screenshot_path(name);
  const ProgramResult shot = run_program(
      "import", {"-window", "root", "-crop",
                 winfo("width") + "x" + winfo("height") + "+" + winfo("rootx") + "+" + winfo("rooty"),
                 "+repage", path});
  EXPECT_EQ(shot.status, 0) << shot.output;
  std::printf("screenshot: %s\n", path.c_str());
}

// The sizes in pixels the window is built with, by what they are.
std::map<std::string, long> pixel_sizes(const tk::Interp& tk) {
  const auto number = [&](std::initializer_list<Obj> words) { return tk::number(tk.call(words)); };
  const auto first = [&](const char* widget, const char* option) {
    const Obj info = tk.call({"pack", "info", widget});
    return tk::number(tk.call({"lindex", tk.call({"dict", "get", info, option}), "0"}));
  };
  // Tk 8.6 draws its own indicators from fixed 12 and 13 pixel patterns.
  const auto indicator = [&](const char* widget, long tk_own) {
    const Obj image = tk.call({widget, "cget", "-image"});
    return image.str().empty() ? tk_own : number({"image", "height", image});
  };
  return {
      {"title line", number({"font", "metrics", tk.call({widget::title_lbl, "cget", "-font"}),
                             "-linespace"})},
      {"text line", number({"font", "metrics", "TkDefaultFont", "-linespace"})},
      {"list scrollbar width", number({widget::fmt_scroll, "cget", "-width"})},
      {"pane scrollbar, as laid out", number({"winfo", "reqwidth", widget::log_yscroll})},
      {"entry border", number({widget::url_entry, "cget", "-borderwidth"})},
      {"focus ring", number({widget::url_entry, "cget", "-highlightthickness"})},
      {"black button's focus ring", number({widget::btn_get, "cget", "-highlightthickness"})},
      {"button padding", number({widget::btn_get, "cget", "-padx"})},
      {"button height", number({"winfo", "reqheight", widget::btn_get})},
      {"caption padding", number({widget::url_caption, "cget", "-padx"})},
      {"address margin", first(widget::url_entry, "-padx")},
      {"status line margin", first(widget::status_lbl, "-pady")},
      {"radio indicator", indicator(widget::mode_youtube, 12)},
      {"check box", indicator(widget::force_english_check, 13)},
      {"radio button height", number({"winfo", "reqheight", widget::mode_youtube})},
      {"minimum width", number({"lindex", tk.call({"wm", "minsize", "."}), "0"})},
      {"minimum height", number({"lindex", tk.call({"wm", "minsize", "."}), "1"})},
      {"window width", number({"winfo", "reqwidth", "."})},
  };
}

class HiDpiTest : public FitTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }
  std::string x_resources() const override { return "Xft.dpi: 96\n"; }
};

// The same window at 96 and at 192 dpi, side by side in one process: each
// size at 192 at least 1.7 times its size at 96.
TEST_F(HiDpiTest, At192DpiEverySizeInPixelsDoubles) {
  make_window_with_fake("exit 0\n");
  eval("update");
  const std::map<std::string, long> at_96 = pixel_sizes(tk);
  take_screenshot(tk, "window_96dpi");

  // A second screen, scaled, with the same window on it.
  ScopedEnvVar display("DISPLAY", start_private_display(2560, 2048));
  load_x_resources("Xft.dpi: 192\n");
  const tk::Interp scaled(tk::create_tk_interp(APP_WMCLASS));
  TempDir scaled_home;
  const std::string fake = scaled_home.write_script("bin/yt-dlp", "exit 0\n");
  auto scaled_window =
      std::make_unique<RIRIV_IDO>(scaled, constants_for(scaled_home.path(), fake));
  scaled.call({"update"});
  const std::map<std::string, long> at_192 = pixel_sizes(scaled);
  take_screenshot(scaled, "window_192dpi");

  const double scaling = std::stod(scaled.call({"tk", "scaling"}).str());
  std::printf("tk scaling: %.3f at 96 dpi, %.3f at 192 dpi; the window's scale %.2f\n",
              std::stod(call({"tk", "scaling"})), scaling,
              WindowTestAccess::ui_scale(*scaled_window).factor());
  EXPECT_GE(scaling, 2.5);
  EXPECT_LE(scaling, 2.85);
  std::printf("%-30s %8s %8s %6s\n", "size in pixels", "96 dpi", "192 dpi", "ratio");
  for (const auto& [what, size] : at_96) {
    SCOPED_TRACE(what);
    const double ratio = static_cast<double>(at_192.at(what)) / static_cast<double>(size);
    std::printf("%-30s %8ld %8ld %6.2f\n", what.c_str(), size, at_192.at(what), ratio);
    EXPECT_GE(ratio, 1.7);
  }
  scaled_window.reset();
  Tcl_DeleteInterp(scaled.raw());
}

// A 2560x1440 laptop screen at 192 dpi with a 40 pixel panel: the fit's
// own numbers (the minimum size, a title bar it guesses) grow with the
// scale, and the window still fits whole.
class HiDpiLaptopTest : public FitTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{2560, 1440}; }
  std::string x_resources() const override { return "Xft.dpi: 192\n"; }
};

TEST_F(HiDpiLaptopTest, TheWindowFitsA2560x1440ScreenWithAPanel) {
  run("xprop", {"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0, 0, 2560, 1400"});
  make_window_with_fake("exit 0\n");
  eval("update");
  take_screenshot(tk, "window_192dpi_2560x1440");
  std::printf("window %ldx%ld, minimum %ldx%ld, pane %s lines, list %s lines\n",
              winfo("width", "."), winfo("height", "."), min_size()[0], min_size()[1],
              call({widget::log_box, "cget", "-height"}).c_str(),
              call({widget::fmt_list, "cget", "-height"}).c_str());
  // No window manager tells its title bar: a usual one, scaled, is left.
  EXPECT_LE(winfo("height", "."), 1400 - 80);
  expect_every_control_whole(2560, 1400);
  expect_lines_given_up_in_order();
  EXPECT_EQ(min_size()[0], 2000);
  EXPECT_LE(min_size()[1], 1400 - 80);
}

// Without Xft.dpi Tk keeps the scaling the X server's size gives, and the
// window its sizes.
class NoXftDpiTest : public FitTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }
};

TEST_F(NoXftDpiTest, NothingChanges) {
  const std::string scaling = call({"tk", "scaling"});
  make_window_with_fake("exit 0\n");
  eval("update");
  EXPECT_EQ(call({"tk", "scaling"}), scaling);
  EXPECT_EQ(WindowTestAccess::ui_scale(*window).factor(), 1.0);
  EXPECT_EQ(call({widget::fmt_scroll, "cget", "-width"}), "11");
  EXPECT_EQ(call({widget::mode_youtube, "cget", "-image"}), "");
  EXPECT_EQ(call({widget::url_entry, "cget", "-highlightthickness"}), "1");
  EXPECT_EQ(min_size()[0], 1000);
}

}  // namespace
}  // namespace brelquin
