// RIRIV_IDO: the one window controller. It owns every widget (held by Tk
// path name), the Tk variables behind the choices, the spinner state and the
// format rows. Its public methods are the widgets' commands. Everything here
// runs on the UI thread; jobs reach it only through the UI channel.
#pragma once

#include "app/app_constants.h"
#include "jobs/format_row.h"
#include "tk/interp.h"
#include "tk/ui_channel.h"
#include "window/status_colors.h"
#include "window/update_batch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brelquin {

struct JobContext;

class RIRIV_IDO {
 public:
  // Builds the whole window on Tk's main window of `root`.
  RIRIV_IDO(tk::Interp root, AppConstants constants);
  ~RIRIV_IDO();
  RIRIV_IDO(const RIRIV_IDO&) = delete;
  RIRIV_IDO& operator=(const RIRIV_IDO&) = delete;

  // Widget commands.
  void get_formats();
  void download_selected();
  void reset_all();
  void update_ytdlp();
  void update_footer();

  // The yt-dlp format selector for a chosen format ID under the current
  // Force English Audio choice.
  std::string build_format_selector(std::optional<std::string_view> chosen_id,
                                    std::string_view site_mode,
                                    bool prefer_non_opus = true) const;

  // Status line and spinner.
  void _set_status(std::string_view text, std::string_view color = COLOR_INFO);
  void _start_spinner(std::string_view base_text);
  void _spin_tick();
  void _stop_spinner(std::string_view final_text = "", std::string_view color = COLOR_INFO);

  // Output pane: one line at the end, then the end scrolled into view.
  void _log_append_line(std::string_view txt = "");
  // A job's batch: its pane lines and format rows, in order, then one scroll.
  void _apply_batch(const UpdateBatch& batch);

  // Starts `func` on a new detached thread.
  static void _run_in_thread(std::function<void()> func);

  const tk::Interp& interp() const { return tk_; }
  const AppConstants& constants() const { return constants_; }
  // The folder Save to currently selects.
  std::string target_folder() const;

  // Widgets, by Tk path name.
  const std::string root = ".";
  std::string title_lbl, subtitle_lbl, url_entry;
  std::string btn_get, fmt_scroll, fmt_list;
  std::string btn_download, btn_reset, btn_update;
  std::string log_box, status_lbl, footer_lbl, footer_version;
  // Tk variables (global variable names) and the buttons' bold font.
  std::string site_mode, save_dir, force_english;
  std::string btn_bold;

  bool _spinner_running = false;
  long _spinner_idx = 0;
  std::string _spinner_base;

  std::vector<FormatRow> _fmt_rows;  // one per fmt_list entry, same order

 private:
  void build_title_block();
  void build_address_block();
  void build_options_row();
  void build_upper_buttons();
  void build_format_list();
  void build_lower_buttons();
  void build_output_pane();
  void build_status_and_footer();

  std::string command(std::function<void()> action) const;
  std::string variable_value(const std::string& name) const;
  void warn_invalid_url() const;
  void _append_pane_group(const UpdateBatch::Group& group);
  void _append_row_group(const UpdateBatch::Group& group);
  void _insert_row_with_fallback(const std::string& fmt_id, const std::string& line);
  void cancel_spin_timer();
  static void on_spin_timer(ClientData data);

  // What a job thread gets: copies of the values it needs and the channel.
  JobContext job_context();
  // The three jobs; each runs on its own job thread.
  static void _run_get_formats(const JobContext& context, const std::string& url);
  static void _run_download(const JobContext& context, const std::string& url,
                            const std::string& fmt, const std::string& out_dir,
                            const std::string& out_tpl);
  static void _run_update_ytdlp(const JobContext& context);

  tk::Interp tk_;
  AppConstants constants_;
  std::unique_ptr<tk::UiPump> pump_;
  Tcl_TimerToken spin_timer_ = nullptr;  // the one pending tick, if any
};

}  // namespace brelquin
