// The window's widgets, top to bottom, in packing order. Every size in
// pixels goes through px() or pad(), so it follows the window's scale.
#include "window/ririv_ido.h"

#include "input/context_menus.h"
#include "window/indicators.h"
#include "window/layout_arrangements.h"
#include "window/window_fit_rules.h"

namespace brelquin {
namespace {

using tk::Obj;

// A font description: family TkDefaultFont at `size` points, maybe bold.
Obj font(long size, bool bold) {
  // Tk reads a positive font size as points and converts it by its own scaling, so the size stays
  // out of px(), which is for pixel lengths.
  if (bold) return Obj::list({"TkDefaultFont", Obj::number(size), "bold"});
  return Obj::list({"TkDefaultFont", Obj::number(size)});
}

// Black buttons "Get Formats" and "Download Selected" share these colours.
const tk::Words& dark_button_colors() {
  // Built on the first call and shared from then on. Callers get a const reference and concat()
  // copies from it, so no button can change the colours of another.
  static const tk::Words options = {"-bg", "#000000", "-fg", "#ffffff", "-activebackground",
                                    "#333333", "-activeforeground", "#ffffff"};
  return options;
}

// The focus ring around the black buttons, in pixels at 96 dpi: blue on
// black reads as little more than the black at one pixel, at three a user
// sees it. Other controls keep Tk's one pixel beside their lighter fills.
constexpr long DARK_BUTTON_FOCUS_RING = 3;

// `words` is taken by value, so the caller's list stays as it was. The order is kept: command,
// path and first options must come in `words`, further option pairs in `more`.
tk::Words concat(tk::Words words, const tk::Words& more) {
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

constexpr const char* CREDIT_LINE =
    "Lists the formats yt-dlp offers for a video page and downloads the one you choose.";

}  // namespace

Obj RIRIV_IDO::px(long pixels) const { return Obj::number(ui_scale_.px(pixels)); }

// pack reads a two-element list as left and right for -padx, as top and bottom for -pady. Each
// side is scaled by itself: pad(0, 6) leaves nothing before the widget and px(6) after it.
Obj RIRIV_IDO::pad(long before, long after) const { return Obj::list({px(before), px(after)}); }

// Every button's inner padding.
tk::Words RIRIV_IDO::button_padding() const { return {"-padx", px(10), "-pady", px(2)}; }

// pack appends to what its master already holds, so the order in which the build functions run is
// the order on screen. This block belongs directly above the URL caption: arrange_title_block()
// puts it back there with -before once it has been hidden.
void RIRIV_IDO::build_title_block() {
  tk_.call({"frame", widget::title_block});
  // The padding comes from the shared constants because title_step_savings() counts the same two
  // as the first step's gain, and arrange_title_block() restores them at step 0.
  tk_.call({"pack", widget::title_block, "-pady", pad(TITLE_PAD_ABOVE, TITLE_PAD_BELOW), "-fill", "x"});
  tk_.call({"label", widget::title_lbl, "-text", "Brelquin for Linux", "-font", font(16, true),
            "-fg", "black", "-anchor", "center", "-justify", "center"});
  tk_.call({"pack", widget::title_lbl});
  tk_.call({"label", widget::subtitle_lbl, "-text", CREDIT_LINE, "-font", font(10, false),
            "-fg", "black", "-anchor", "center", "-justify", "center"});
  tk_.call({"pack", widget::subtitle_lbl});
}

void RIRIV_IDO::build_address_block() {
  tk_.call({"label", widget::url_caption, "-text", "URL:"});
  tk_.call({"pack", widget::url_caption, "-pady", pad(6, 0)});
  // The width is in characters and only sets what the entry asks for; -fill x below stretches it
  // with the window.
  tk_.call({"entry", widget::url_entry, "-width", "100"});
  tk_.call({"pack", widget::url_entry, "-padx", px(8), "-pady", pad(0, 6), "-fill", "x"});
  add_entry_context_menu(tk_, widget::url_entry);
}

void RIRIV_IDO::build_options_row() {
  // Tcl refuses to set a variable in a namespace that does not exist, so this comes before the
  // first set_var. Evaluating an empty script creates the namespace and leaves an existing one
  // alone.
  tk_.call({"namespace", "eval", "::brelquin", ""});
  // Both values must equal the -value of a radio button below, or its group would start with
  // nothing selected.
  tk_.set_var(tk_var::site_mode, "youtube");
  tk_.set_var(tk_var::save_dir, "desktop");

  tk_.call({"frame", widget::options_row});
  tk_.call({"pack", widget::options_row, "-pady", pad(0, 8), "-fill", "x"});

  // This group stays on the first row in either arrangement. arrange_options_rows() packs the
  // second row before it and the first bar after it, so it must remain packed.
  tk_.call({"frame", widget::mode_group});
  tk_.call({"pack", widget::mode_group, "-side", "left", "-padx", pad(8, 8)});
  tk_.call({"label", widget::mode_caption, "-text", "Mode:"});
  tk_.call({"pack", widget::mode_caption, "-side", "left", "-padx", pad(0, 6)});
  const tk::Words radio = indicator_options(tk_, ui_scale_, Indicator::radio);
  tk_.call(concat({"radiobutton", widget::mode_youtube, "-text", "YouTube", "-variable",
                   tk_var::site_mode, "-value", "youtube"},
                  radio));
  tk_.call({"pack", widget::mode_youtube, "-side", "left"});
  tk_.call(concat({"radiobutton", widget::mode_other, "-text", "Other (DailyMotion, Rumble, etc.)",
                   "-variable", tk_var::site_mode, "-value", "other"},
                  radio));
  tk_.call({"pack", widget::mode_other, "-side", "left", "-padx", pad(6, 0)});

  tk_.call({"label", widget::options_bar1, "-text", " | "});
  tk_.call({"pack", widget::options_bar1, "-side", "left"});

  // One command serves both Save to buttons. Tk sets the variable before it runs -command, so
  // update_footer() already finds the new choice there.
  const std::string refresh_footer = command([this] { update_footer(); });
  // This group, the second bar and the checkbox move together when the row is split.
  // arrange_options_rows() lists them in the order they are packed here; a widget added among them
  // has to be added there too.
  tk_.call({"frame", widget::save_group});
  tk_.call({"pack", widget::save_group, "-side", "left", "-padx", pad(8, 8)});
  tk_.call({"label", widget::save_caption, "-text", "Save to:"});
  tk_.call({"pack", widget::save_caption, "-side", "left", "-padx", pad(0, 8)});
  tk_.call(concat({"radiobutton", widget::save_desktop, "-text", "Desktop", "-variable",
                   tk_var::save_dir, "-value", "desktop", "-command", Obj::text(refresh_footer)},
                  radio));
  tk_.call({"pack", widget::save_desktop, "-side", "left"});
  tk_.call(concat({"radiobutton", widget::save_videos, "-text", "Videos", "-variable",
                   tk_var::save_dir, "-value", "videos", "-command", Obj::text(refresh_footer)},
                  radio));
  tk_.call({"pack", widget::save_videos, "-side", "left", "-padx", pad(6, 0)});

  tk_.call({"label", widget::options_bar2, "-text", " | "});
  tk_.call({"pack", widget::options_bar2, "-side", "left"});

  // 0 is a checkbutton's default off value and 1 its on value, so the box starts clear.
  tk_.set_var(tk_var::force_english, Obj(Tcl_NewBooleanObj(0)));
  tk_.call(concat({"checkbutton", widget::force_english_check, "-text", "Force English Audio",
                   "-variable", tk_var::force_english},
                  indicator_options(tk_, ui_scale_, Indicator::check)));
  tk_.call({"pack", widget::force_english_check, "-side", "left", "-padx", pad(8, 0)});
}

void RIRIV_IDO::build_upper_buttons() {
  tk_.call({"frame", widget::upper_buttons});
  tk_.call({"pack", widget::upper_buttons, "-pady", pad(0, 6), "-anchor", "w"});
  // The ring's width comes on top of the button's own size: at 96 dpi, 3 pixels instead of 1 add 2
  // on each side, 4 to the height.
  tk_.call(concat(concat({"button", widget::btn_get, "-text", "Get Formats", "-command",
                          Obj::text(command([this] { get_formats(); }))},
                         dark_button_colors()),
                  concat(button_padding(), {"-highlightthickness", px(DARK_BUTTON_FOCUS_RING)})));
  tk_.call({"pack", widget::btn_get, "-side", "left", "-padx", px(6)});
}

void RIRIV_IDO::build_format_list() {
  // Starts at 10 lines, the full count; the line budget may take the list down to 2 in a low
  // window.
  formats_.build(px(8), px(8), pad(2, 8), FULL_LINES.list);
}

void RIRIV_IDO::build_lower_buttons() {
  tk_.call({"frame", widget::lower_buttons});
  tk_.call({"pack", widget::lower_buttons, "-pady", pad(6, 6), "-anchor", "w"});
  tk_.call(concat(concat({"button", widget::btn_download, "-text", "Download Selected", "-command",
                          Obj::text(command([this] { download_selected(); }))},
                         dark_button_colors()),
                  concat(button_padding(), {"-highlightthickness", px(DARK_BUTTON_FOCUS_RING)})));
  tk_.call(concat({"button", widget::btn_reset, "-text", "Reset", "-command",
                   Obj::text(command([this] { reset_all(); })), "-bg", "#d0e6ff", "-fg",
                   "#0d47a1", "-activebackground", "#c2dbff", "-activeforeground", "#0d47a1",
                   "-font", Obj::text(btn_bold)},
                  button_padding()));
  tk_.call(concat({"button", widget::btn_update, "-text", "Update yt-dlp", "-command",
                   Obj::text(command([this] { update_ytdlp(); })), "-bg", "#b2fab4", "-fg",
                   "#000000", "-activebackground", "#9ee69e", "-activeforeground", "#000000"},
                  button_padding()));
  // Packed to the left one after another, so this list sets the order on screen. The buttons are
  // created in the same order, which Tab follows.
  for (const char* button : {widget::btn_download, widget::btn_reset, widget::btn_update})
    tk_.call({"pack", button, "-side", "left", "-padx", px(6)});
}

void RIRIV_IDO::build_output_pane() {
  // Also 10 lines at first, but the pane gives way before the list: down to 3, and in the end to
  // 1.
  pane_.build(px(8), px(8), pad(2, 6), FULL_LINES.pane);
}

void RIRIV_IDO::build_status_and_footer() {
  status_.build(font(11, true));

  // Held to the bottom edge, so spare height opens above the footer and not below it. Being packed
  // late, it would be among the first squeezed in a low window, which is why the pane and the list
  // give up lines.
  tk_.call({"frame", widget::footer});
  tk_.call({"pack", widget::footer, "-side", "bottom", "-fill", "x", "-padx", px(8), "-pady",
            pad(0, 8)});
  // Even without text a label asks for the height of one line, so the footer's place is already
  // counted in the window's height.
  tk_.call({"label", widget::footer_lbl, "-text", "", "-font", font(10, false), "-fg", "gray",
            "-anchor", "w", "-justify", "left"});
  tk_.call({"pack", widget::footer_lbl, "-fill", "x"});
  tk_.call({"label", widget::footer_version, "-text", "Version/Compatibility: Linux Mint 21/22",
            "-font", font(10, false), "-fg", "#555555", "-anchor", "w", "-justify", "left"});
  tk_.call({"pack", widget::footer_version, "-fill", "x"});
}

}  // namespace brelquin
