#include "window/notices.h"

#include "desktop/desktop_notifier.h"
#include "desktop/file_in_folder.h"
#include "text/failure_report.h"
#include "window/app_constants.h"
#include "window/widget_paths.h"
#include "x11/toplevel_hints.h"
#include "x11/window_activation.h"

namespace brelquin {

Notices::Notices(tk::Interp tk, std::shared_ptr<tk::UiChannel> channel)
    : tk_(tk), channel_(std::move(channel)) {}

Notices::~Notices() {
  if (!focus_in_command_.empty()) tk_.delete_command(focus_in_command_);
}

void Notices::watch_taskbar_button() {
  hints_ = std::make_unique<x11::ToplevelHints>(Tk_MainWindow(tk_.raw()), THEME_ICON_NAME);
  // Every widget of the window carries the binding tag ".", so this sees
  // the focus arriving anywhere in it.
  focus_in_command_ = tk_.create_command([this](const tk::Words&) {
    if (hints_->urgent()) hints_->set_urgent(false);
  });
  tk_.call({"bind", ".", "<FocusIn>", tk::Obj::text("+" + focus_in_command_)});
}

void Notices::show_on_taskbar(const RunningJobs::Progress& progress) {
  using Kind = RunningJobs::Progress::Kind;
  switch (progress.kind) {
    case Kind::none: hints_->show_progress(x11::TaskbarProgress::none()); return;
    case Kind::pulse: hints_->show_progress(x11::TaskbarProgress::pulse()); return;
    case Kind::percent: hints_->show_progress(x11::TaskbarProgress::at(progress.percent)); return;
  }
}

bool Notices::unseen() const {
  return tk_.call({"wm", "state", "."}).str() == "iconic" || tk_.call({"focus"}).str().empty();
}

void Notices::notify_if_unseen(const Verdict& verdict) {
  if (!unseen()) return;
  hints_->set_urgent(true);
  // Away from the window "see output above" says little: a failure names
  // what it failed on.
  std::string body = tk_.call({widget::status_lbl, "cget", "-text"}).str();
  if (verdict.failed() && !verdict.address.empty()) body += "\n" + verdict.address;
  // A download names its file too, when it lies in the folder the verdict
  // already names: yt-dlp prints the name as a page title made it, and
  // that may point anywhere.
  std::string file;
  std::string folder;
  if (!verdict.failed() && !verdict.folder.empty()) {
    folder = verdict.folder;
    file = file_in_folder(verdict.file, folder).value_or("");
  }
  if (!file.empty()) body += "\n" + file.substr(file.rfind('/') + 1);
  send_desktop_notice(DesktopNotice{"Brelquin", std::move(body), THEME_ICON_NAME, verdict.failed(),
                                    std::move(file), bring_to_front_from_elsewhere(),
                                    std::move(folder)});
}

// From wherever it was: iconified, behind other windows, on another
// workspace.
void Notices::bring_to_front() {
  tk_.call({"wm", "deiconify", "."});
  tk_.call({"raise", "."});
  x11::request_activation(Tk_MainWindow(tk_.raw()));
}

std::function<void()> Notices::bring_to_front_from_elsewhere() {
  // The channel refuses work once the window is gone, so `this` is only
  // used while it lives.
  return [channel = channel_, this] {
    try {
      channel->run([this] { bring_to_front(); });
    } catch (const std::exception& error) {
      report_failure(describe(error));
    }
  };
}

}  // namespace brelquin
