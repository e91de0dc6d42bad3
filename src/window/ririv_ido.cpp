// The controller's own machinery: its construction and end, the Tcl
// commands it makes for the widgets, and what it hands between its parts.
#include "window/ririv_ido.h"

#include "input/context_menus.h"
#include "window/xft_dpi_scaling.h"
#include "window/window_fit.h"

#include <tk.h>

namespace brelquin {

// Members are initialised in the header's order, whatever this list says: pump_ before notices_,
// which takes its channel, and status_, jobs_ and notices_ before job_row_, which is handed or
// calls them.
RIRIV_IDO::RIRIV_IDO(tk::Interp root_interp, AppConstants constants)
    : tk_(root_interp),
      ui_scale_(follow_xft_dpi(tk_)),
      constants_(std::move(constants)),
      pump_(std::make_unique<tk::UiPump>()),
      status_(tk_, ui_scale_),
      pane_(tk_),
      formats_(tk_),
      notices_(tk_, pump_->channel()),
      job_row_(tk_, ui_scale_, status_, jobs_, [this] { stop_jobs(); },
               [this](const RunningJobs::Progress& progress) { notices_.show_on_taskbar(progress); }),
      drops_(tk_) {
  // Before every build step, since only controls made afterwards get the ring.
  show_focus_rings();
  tk_.call({"wm", "title", ".", "Brelquin"});
  build_title_block();
  build_address_block();
  build_options_row();
  btn_bold = tk_.call({"font", "create", "-weight", "bold"}).str();
  build_upper_buttons();
  build_format_list();
  build_lower_buttons();
  build_output_pane();
  build_status_and_footer();
  update_footer();
  bind_keys();
  notices_.watch_taskbar_button();
  close_context_menus_with(tk_, ".");
  fit_ = std::make_unique<WindowFit>(tk_, ui_scale_);
  drops_.accept_soon();
}

RIRIV_IDO::~RIRIV_IDO() {
  fit_.reset();
  // The actions may hold this controller, so their commands go while its parts still exist.
  for (const std::string& name : commands_) tk_.delete_command(name);
  // Not left to the members' own end: they go in reverse order, so job_row_, notices_ and formats_
  // would be gone before pump_.
  pump_.reset();
}

std::string RIRIV_IDO::command(std::function<void()> action, tk::Interp::Then then) {
  return command([action = std::move(action)](const tk::Words&) { action(); }, then);
}

// The plain-action overload ends here too, so commands_ gets the name of each command the
// destructor must delete.
std::string RIRIV_IDO::command(tk::Command action, tk::Interp::Then then) {
  commands_.push_back(tk_.create_command(std::move(action), then));
  return commands_.back();
}

void RIRIV_IDO::_apply_batch(const PreparedBatch& prepared) {
  bool pane_changed = false;
  const std::vector<OutputBatch::Group>& groups = prepared.batch().groups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const OutputBatch::Group& group = groups[i];
    if (group.kind == OutputBatch::Kind::pane_line) {
      pane_.append_group(group, prepared.pane_text(i));
      pane_changed = true;
    } else {
      formats_.append_group(group);
    }
  }
  // Once, after the loop: pane lines, rows, pane lines make two appends and one scroll; rows alone
  // cause no scroll.
  if (pane_changed) pane_.scroll_to_end();
}

void RIRIV_IDO::_job_progressed(RunningJobs::Id job, int percent) {
  jobs_.progressed(job, percent);
  job_row_.refresh();
}

// Only asks the jobs to stop; a job's verdict comes with its end, in _finish_job.
void RIRIV_IDO::stop_jobs() {
  jobs_.stop_all();
  job_row_.refresh();
}

}  // namespace brelquin
