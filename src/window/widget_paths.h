// The Tk path names of the window's widgets and the names of its Tk
// variables. They are fixed, so whatever drives the window as a user would
// (the tests, the benchmark) finds each widget through Tk by its name.
#pragma once

namespace brelquin {

namespace widget {
inline constexpr const char* title_lbl = ".title.title_lbl";
inline constexpr const char* subtitle_lbl = ".title.subtitle_lbl";
inline constexpr const char* url_entry = ".url_entry";
inline constexpr const char* btn_get = ".upper_buttons.btn_get";
inline constexpr const char* fmt_scroll = ".formats.fmt_scroll";
inline constexpr const char* fmt_list = ".formats.fmt_list";
inline constexpr const char* btn_download = ".lower_buttons.btn_download";
inline constexpr const char* btn_reset = ".lower_buttons.btn_reset";
inline constexpr const char* btn_update = ".lower_buttons.btn_update";
inline constexpr const char* log_box = ".output.log_box";
inline constexpr const char* status_lbl = ".status_lbl";
inline constexpr const char* footer_lbl = ".footer.footer_lbl";
inline constexpr const char* footer_version = ".footer.footer_version";
}  // namespace widget

// Global variables, in the program's own namespace.
namespace tk_var {
inline constexpr const char* site_mode = "::brelquin::site_mode";          // "youtube" or "other"
inline constexpr const char* save_dir = "::brelquin::save_dir";            // "desktop" or "videos"
inline constexpr const char* force_english = "::brelquin::force_english";  // a boolean
}  // namespace tk_var

}  // namespace brelquin
