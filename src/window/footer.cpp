// The footer (tool path and target folder) and the Reset button.
#include "tk/tcl_memory.h"
#include "window/ririv_ido.h"

#include <filesystem>
#include <system_error>

namespace brelquin {

using tk::Obj;

std::string RIRIV_IDO::variable_value(const char* name) const { return tk_.get_var(name).str(); }

std::string RIRIV_IDO::target_folder() const {
  return variable_value(tk_var::save_dir) == "desktop" ? constants_.DESKTOP_DIR : constants_.VIDEOS_DIR;
}

void RIRIV_IDO::update_footer() {
  const std::string folder = target_folder();
  // Creating the folder is a convenience: a read-only home or a file in
  // the way is not worth a message, and the download will say what failed.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  tk_.call({widget::footer_lbl, "configure", "-text",
            Obj::text("Using binary: " + constants_.YT_DLP + "\nSaving downloads to: " + folder)});
}

void RIRIV_IDO::reset_all() {
  tk_.call({widget::url_entry, "delete", "0", "end"});
  formats_.clear();
  pane_.clear();
  // A pane that held a flood of lines gives its memory back to the system.
  tk::give_back_freed_memory();
  _stop_spinner("");
  // Running jobs go on (and Stop stays for them); their progress so far
  // goes, as from the taskbar button.
  jobs_.forget_progress();
  job_row_.refresh();
  update_footer();
}

}  // namespace brelquin
