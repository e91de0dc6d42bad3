// The Tk path names of the window's widgets and the names of its Tk
// variables. They are fixed, so whatever drives the window as a user would
// (the tests, the benchmark) finds each widget through Tk by its name.
#pragma once

namespace brelquin {

namespace widget {
inline constexpr const char* title_block = ".title";
inline constexpr const char* title_lbl = ".title.title_lbl";
inline constexpr const char* subtitle_lbl = ".title.subtitle_lbl";
inline constexpr const char* url_caption = ".url_caption";
inline constexpr const char* url_entry = ".url_entry";
// The options row: the Mode group, a bar, the Save-to group, a bar, the
// check button; on a narrow screen the last three move to a second row.
inline constexpr const char* options_row = ".options";
inline constexpr const char* mode_group = ".options.mode";
inline constexpr const char* mode_caption = ".options.mode.caption";
inline constexpr const char* mode_youtube = ".options.mode.youtube";
inline constexpr const char* mode_other = ".options.mode.other";
inline constexpr const char* options_bar1 = ".options.bar1";
inline constexpr const char* save_group = ".options.save";
inline constexpr const char* save_caption = ".options.save.caption";
inline constexpr const char* save_desktop = ".options.save.desktop";
inline constexpr const char* save_videos = ".options.save.videos";
inline constexpr const char* options_bar2 = ".options.bar2";
inline constexpr const char* force_english_check = ".options.force_english";
inline constexpr const char* options_second_row = ".options.second_row";
inline constexpr const char* upper_buttons = ".upper_buttons";
inline constexpr const char* btn_get = ".upper_buttons.btn_get";
inline constexpr const char* formats_caption = ".formats_caption";
// The format list beside its scrollbar.
inline constexpr const char* formats_frame = ".formats";
inline constexpr const char* fmt_scroll = ".formats.fmt_scroll";
inline constexpr const char* fmt_list = ".formats.fmt_list";
inline constexpr const char* lower_buttons = ".lower_buttons";
inline constexpr const char* btn_download = ".lower_buttons.btn_download";
inline constexpr const char* btn_reset = ".lower_buttons.btn_reset";
inline constexpr const char* btn_update = ".lower_buttons.btn_update";
inline constexpr const char* output_caption = ".output_caption";
// The output pane: the text beside its vertical scrollbar, over its
// horizontal one.
inline constexpr const char* output_frame = ".output";
inline constexpr const char* log_yscroll = ".output.yscroll";
inline constexpr const char* log_xscroll = ".output.xscroll";
inline constexpr const char* log_box = ".output.log_box";
inline constexpr const char* status_lbl = ".status_lbl";
// While a job runs, the status line shares its row with a Stop button and a
// download's progress (a bar and its percentage as text): a frame made with
// the first job and destroyed with the last verdict, so the window at rest
// is as ever. The status line is packed into it meanwhile.
inline constexpr const char* status_row = ".status_row";
inline constexpr const char* btn_stop = ".status_row.btn_stop";
inline constexpr const char* progress_bar = ".status_row.progress_bar";
inline constexpr const char* progress_lbl = ".status_row.progress_lbl";
inline constexpr const char* footer = ".footer";
inline constexpr const char* footer_lbl = ".footer.footer_lbl";
inline constexpr const char* footer_version = ".footer.footer_version";

// Where Tab stops, in its order; Shift+Tab goes the other way, and from the
// output pane, which takes Tab as a character, Ctrl+Tab goes on. No
// scrollbar is among them: the list and the pane scroll with the keyboard.
inline constexpr const char* tab_stops[] = {
    url_entry,     mode_youtube, mode_other, save_desktop, save_videos, force_english_check,
    btn_get,       fmt_list,     btn_download, btn_reset,  btn_update,  log_box};
}  // namespace widget

// Global variables, in the program's own namespace.
namespace tk_var {
inline constexpr const char* site_mode = "::brelquin::site_mode";          // "youtube" or "other"
inline constexpr const char* save_dir = "::brelquin::save_dir";            // "desktop" or "videos"
inline constexpr const char* force_english = "::brelquin::force_english";  // a boolean
// The progress bar's value, 0 to 100; set only while the bar exists.
inline constexpr const char* job_progress = "::brelquin::job_progress";
}  // namespace tk_var

}  // namespace brelquin
