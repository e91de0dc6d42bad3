// The keys a Mint user expects of the window, beyond Tk's own: Enter where
// a button or the address waits for it, Ctrl+A, paste that replaces, the
// arrows moving the list's selection, Ctrl+Q.
#include "input/key_bindings.h"
#include "window/ririv_ido.h"

namespace brelquin {

namespace {

// The push buttons, then the radio and check buttons of the options row.
constexpr const char* BUTTONS[] = {
    widget::btn_get,      widget::btn_download, widget::btn_reset,
    widget::btn_update,   widget::mode_youtube, widget::mode_other,
    widget::save_desktop, widget::save_videos,  widget::force_english_check};

// The focus ring: a strong blue with at least 3:1 contrast against every
// fill it borders here (the black buttons, the light blue and green ones,
// the grey window, the white fields) and against the grey an unfocused
// ring shows.
constexpr const char* FOCUS_RING_COLOR = "#1565c0";

}  // namespace

void RIRIV_IDO::show_focus_rings() {
  // The default of every widget made from here on: Tk's black ring vanished
  // beside the black buttons, and controls made later get it too.
  tk_.call({"option", "add", "*highlightColor", FOCUS_RING_COLOR, "widgetDefault"});
}

void RIRIV_IDO::bind_keys() {
  bind_enter_to_command(tk_, widget::url_entry, command([this] { get_formats(); }));
  bind_select_all_in_entry(tk_, widget::url_entry);
  bind_paste_replaces_selection(tk_, widget::url_entry);
  bind_select_all_in_text(tk_, widget::log_box);
  bind_keys_move_list_selection(tk_, widget::fmt_list);
  for (const char* button : BUTTONS) bind_enter_invokes(tk_, button);
  bind_quit_key(tk_);
  // Tk hands the keyboard to this widget when the window gets the focus, so
  // Ctrl+V right after start pastes the address.
  tk_.call({"focus", widget::url_entry});
}

}  // namespace brelquin
