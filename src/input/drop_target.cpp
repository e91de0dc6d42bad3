#include "input/drop_target.h"

#include "input/drop_data.h"
#include "text/failure_report.h"
#include "tk/package_load.h"

#include <X11/Xproto.h>

#include <utility>
#include <vector>

namespace brelquin {
namespace {

using tk::Obj;
using x11::SelectionFailure;

// An address needs a few KB; a drop larger than this is no address.
constexpr std::size_t MAX_DROP_BYTES = 1 << 20;

// The extension's record of the drag over the window (tkdnd 2.6 to 2.9):
// its source's window, the widget under the pointer, and the types both
// sides know, in the order the widget prefers them.
constexpr const char* DRAG_SOURCE = "::tkdnd::xdnd::_drag_source";
constexpr const char* DROP_WIDGET = "::tkdnd::xdnd::_drop_target";
constexpr const char* COMMON_TYPES = "::tkdnd::xdnd::_common_drag_source_types";

// Requests the extension makes about a drag source's window (or about the
// other programs' windows it looks through for a virtual root): the answer
// to XdndPosition, the source's type list, coordinates.
constexpr std::initializer_list<int> FOREIGN_WINDOW_REQUESTS = {X_SendEvent, X_GetProperty,
                                                                X_TranslateCoords};

// Why a drop brought nothing, for standard error.
const char* failure_line(SelectionFailure failure) {
  switch (failure) {
    case SelectionFailure::refused:
      return "a drop was refused: the program it came from handed over no text";
    case SelectionFailure::too_large:
      return "a drop was refused: it holds more than 1 MiB, far more than an address";
    case SelectionFailure::too_slow:
      return "a drop was given up: the program it came from took more than 30 s over it";
    case SelectionFailure::stopped:
      break;
  }
  return "a drop was given up: the program it came from stopped handing it over";
}

}  // namespace

std::unique_ptr<DropTarget> DropTarget::accept_text_drops(const tk::Interp& interp,
                                                          const std::string& window,
                                                          TakeText take) {
  // Made first, so that the extension's requests are guarded from the start.
  std::unique_ptr<DropTarget> target(
      new DropTarget(interp, Tk_MainWindow(interp.raw()), std::move(take)));
  if (!tk::require_package(interp, "tkdnd")) return nullptr;
  // A version that keeps no such record of the drag is of no use here.
  for (const char* name : {DRAG_SOURCE, DROP_WIDGET, COMMON_TYPES})
    if (interp.call({"info", "exists", name}).str() != "1") return nullptr;
  target->accept_on(window);
  return target;
}

DropTarget::DropTarget(const tk::Interp& interp, Tk_Window main_window, TakeText take)
    : interp_(interp),
      main_(main_window),
      display_(Tk_Display(main_window)),
      take_(std::move(take)),
      xdnd_drop_(x11::intern_atom(display_, "XdndDrop")),
      xdnd_finished_(x11::intern_atom(display_, "XdndFinished")),
      xdnd_action_copy_(x11::intern_atom(display_, "XdndActionCopy")),
      xdnd_enter_(x11::intern_atom(display_, "XdndEnter")),
      xdnd_position_(x11::intern_atom(display_, "XdndPosition")),
      xdnd_leave_(x11::intern_atom(display_, "XdndLeave")),
      foreign_errors_(display_, FOREIGN_WINDOW_REQUESTS),
      reader_(main_window),
      early_reader_(main_window) {
  Tk_CreateGenericHandler(on_event, this);
  position_command_ = interp_.create_command([this](const tk::Words&) {
    if (reader_.busy()) return interp_.set_result(Obj("refuse_drop"));
    read_early();
    interp_.set_result(Obj("copy"));
  });
}

DropTarget::~DropTarget() {
  Tk_DeleteGenericHandler(on_event, this);
  if (!waiting_for_map_.empty() && Tk_MainWindow(interp_.raw()))
    Tk_DeleteEventHandler(main_, StructureNotifyMask, on_structure, this);
  interp_.delete_command(position_command_);
  if (source_ != None) finish(source_, target_, false);
}

void DropTarget::accept_on(const std::string& window) {
  const Obj types = Obj::list({"DND_Text", "DND_Files"});
  // Registering a toplevel maps it: a window the user iconified (or that
  // is withdrawn) would come back on screen. It is registered once it is
  // mapped again.
  if (interp_.call({"winfo", "ismapped", Obj::text(window)}).str() != "1") {
    if (waiting_for_map_.empty()) Tk_CreateEventHandler(main_, StructureNotifyMask, on_structure, this);
    waiting_for_map_ = window;
    return;
  }
  std::vector<Obj> widgets{Obj::text(window)};
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    interp_.call({"tkdnd::drop_target", "register", widgets[i], types});
    interp_.call({"bind", widgets[i], "<<DropPosition>>", Obj::text(position_command_)});
    for (const Obj& child : interp_.call({"winfo", "children", widgets[i]}).elements())
      if (interp_.call({"winfo", "class", child}).str() != "Menu") widgets.push_back(child);
  }
}

void DropTarget::on_structure(ClientData data, XEvent* event) {
  auto* target = static_cast<DropTarget*>(data);
  if (event->type != MapNotify) return;
  Tk_DeleteEventHandler(target->main_, StructureNotifyMask, on_structure, target);
  const std::string window = std::exchange(target->waiting_for_map_, {});
  try {
    target->accept_on(window);
  } catch (const std::exception& error) {
    target->interp_.report_in_background(error);
  }
}

int DropTarget::on_event(ClientData data, XEvent* event) {
  auto* target = static_cast<DropTarget*>(data);
  if (event->type != ClientMessage || event->xany.display != target->display_ ||
      event->xclient.format != 32 || !Tk_IdToWindow(target->display_, event->xclient.window))
    return 0;
  const Atom message = event->xclient.message_type;
  if (message == target->xdnd_enter_ || message == target->xdnd_leave_) {
    target->forget_early_read();
    return 0;
  }
  if (message == target->xdnd_position_) {
    // Kept for the early read, which the extension's answer to this very
    // message asks for.
    target->position_time_ =
        static_cast<Time>(static_cast<unsigned long>(event->xclient.data.l[3]) & 0xffffffffUL);
    return 0;
  }
  if (message != target->xdnd_drop_) return 0;
  try {
    target->take_drop(event->xclient);
  } catch (const std::exception& error) {
    target->interp_.report_in_background(error);
  }
  // The extension never sees the drop: it would read it itself.
  return 1;
}

void DropTarget::take_drop(const XClientMessageEvent& drop) {
  const auto source = static_cast<Window>(drop.data.l[0]);
  if (reader_.busy()) {
    finish(source, drop.window, false);
    report_failure("a drop was refused: another drop is still being read");
    return;
  }
  // A source that never dragged over a widget that takes drops is refused
  // without a word, as the extension itself refuses it.
  const std::vector<Obj> types = interp_.get_var(COMMON_TYPES).elements();
  if (types.empty() || interp_.get_var(DROP_WIDGET).str().empty() ||
      interp_.get_var(DRAG_SOURCE).as_long() != drop.data.l[0]) {
    finish(source, drop.window, false);
    return;
  }
  std::vector<std::string> targets;
  for (const Obj& type : types) targets.push_back(type.str());
  // The drop's own time: a source serves this drag's data, not the last
  // one's (KDE's Dolphin does so when asked as of CurrentTime).
  const auto time = static_cast<Time>(static_cast<unsigned long>(drop.data.l[2]) & 0xffffffffUL);
  source_ = source;
  target_ = drop.window;
  // An early read still under way is given up: the source serves the
  // drop's own read alone, as ever.
  early_reader_.cancel();
  reader_.read("XdndSelection", std::move(targets), time, MAX_DROP_BYTES,
               {[this](x11::SelectionData data) { drop_read(data); },
                [this](SelectionFailure failure) { drop_failed(failure); }});
}

void DropTarget::drop_read(const x11::SelectionData& data) {
  finish(source_, target_, true);
  source_ = target_ = None;
  forget_early_read();
  try {
    take_(Obj::text(text_of_drop(data.target, data.type, data.bytes)));
  } catch (const std::exception& error) {
    interp_.report_in_background(error);
  }
}

void DropTarget::drop_failed(SelectionFailure failure) {
  if (failure == SelectionFailure::refused && early_source_ == source_ && early_data_)
    return drop_read(*std::exchange(early_data_, std::nullopt));
  finish(source_, target_, false);
  source_ = target_ = None;
  forget_early_read();
  report_failure(failure_line(failure));
}

void DropTarget::forget_early_read() {
  early_reader_.cancel();
  early_source_ = None;
  early_data_.reset();
}

void DropTarget::read_early() {
  const std::optional<long> source = interp_.get_var(DRAG_SOURCE).as_long();
  if (!source || *source == 0 || early_source_ != None) return;
  const std::vector<Obj> types = interp_.get_var(COMMON_TYPES).elements();
  if (types.empty()) return;
  std::vector<std::string> targets;
  for (const Obj& type : types) targets.push_back(type.str());
  early_source_ = static_cast<Window>(*source);
  early_reader_.read("XdndSelection", std::move(targets), position_time_, MAX_DROP_BYTES,
                     {[this](x11::SelectionData data) { early_data_ = std::move(data); },
                      [](SelectionFailure) {}});
}

void DropTarget::finish(Window source, Window target, bool accepted) {
  const long action = accepted ? static_cast<long>(xdnd_action_copy_) : None;
  x11::send_client_message(display_, source, source, xdnd_finished_,
                           {static_cast<long>(target), accepted ? 1 : 0, action, 0, 0});
}

}  // namespace brelquin
