// The controller's own machinery: its construction and end, the Tcl
// commands it makes for the widgets, and the timer and idle callbacks of
// its parts, each of which runs its step through run_reported.
#include "window/ririv_ido.h"

#include "input/context_menus.h"
#include "input/drop_target.h"
#include "window/desktop_scale.h"
#include "window/window_fit.h"
#include "x11/toplevel_hints.h"

#include <tk.h>

namespace brelquin {
namespace {

// Long enough for the window to show first, short enough that no hand can
// drag a link onto it before.
constexpr int DROP_SETUP_DELAY_MS = 250;

}  // namespace

RIRIV_IDO::RIRIV_IDO(tk::Interp root_interp, AppConstants constants)
    : tk_(root_interp),
      ui_scale_(follow_desktop_scale(tk_)),
      constants_(std::move(constants)),
      pump_(std::make_unique<tk::UiPump>()),
      status_(tk_, ui_scale_),
      pane_(tk_),
      formats_(tk_),
      job_row_(tk_, ui_scale_, status_, jobs_, [this] { stop_jobs(); },
               [this](const RunningJobs::Progress& progress) { show_on_taskbar(progress); }) {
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
  watch_taskbar_button();
  close_context_menus_with(tk_, ".");
  fit_ = std::make_unique<WindowFit>(tk_, ui_scale_);
  drop_setup_timer_ = Tcl_CreateTimerHandler(DROP_SETUP_DELAY_MS, on_drop_setup_timer, this);
}

RIRIV_IDO::~RIRIV_IDO() {
  if (drop_setup_timer_) Tcl_DeleteTimerHandler(drop_setup_timer_);
  drops_.reset();
  fit_.reset();
  for (const std::string& name : commands_) tk_.delete_command(name);
  hints_.reset();
  pump_.reset();
}

std::string RIRIV_IDO::command(std::function<void()> action, tk::Interp::Then then) {
  return command([action = std::move(action)](const tk::Words&) { action(); }, then);
}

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
  if (pane_changed) pane_.scroll_to_end();
}

void RIRIV_IDO::_job_progressed(RunningJobs::Id job, int percent) {
  jobs_.progressed(job, percent);
  job_row_.refresh();
}

void RIRIV_IDO::stop_jobs() {
  jobs_.stop_all();
  job_row_.refresh();
}

void RIRIV_IDO::run_reported(void (RIRIV_IDO::*step)()) {
  try {
    (this->*step)();
  } catch (const std::exception& error) {
    tk_.report_in_background(error);
  }
}

// Should it fail, the window works on without drops.
void RIRIV_IDO::on_drop_setup_timer(ClientData data) {
  auto* window = static_cast<RIRIV_IDO*>(data);
  window->drop_setup_timer_ = nullptr;
  window->run_reported(&RIRIV_IDO::accept_drops);
}

}  // namespace brelquin
