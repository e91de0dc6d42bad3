#include "x11/selection_reader.h"

#include "x11/x_requests.h"

#include <utility>

namespace brelquin::x11 {
namespace {

using Clock = std::chrono::steady_clock;

// An owner that sends nothing for this long has stopped answering (Tk's own
// selection reader waits as long).
constexpr int SILENCE_MS = 5000;
// However steadily a transfer goes on, it is given up after this long: the
// one read at a time must not be held by a source that trickles forever.
constexpr auto LONGEST_READ = std::chrono::seconds(30);

// The atom's name, or "" when it has none.
std::string atom_name(Display* display, Atom atom) {
  XErrorTrap trap(display);
  char* name = XGetAtomName(display, atom);
  std::string text = name ? name : "";
  if (name) XFree(name);
  return text;
}

// A property's type, format and size in bytes, read without its data.
struct Shape {
  Atom type = None;
  int format = 0;
  unsigned long bytes = 0;
};

std::optional<Shape> property_shape(Display* display, Window window, Atom property) {
  XErrorTrap trap(display);
  Shape shape;
  unsigned long count = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType,
                                        &shape.type, &shape.format, &count, &shape.bytes, &data);
  if (data) XFree(data);
  if (status != Success || shape.type == None) return std::nullopt;
  return shape;
}

// The bytes of an 8-bit property of `size` bytes, which the read deletes;
// nothing when it is no longer that property.
std::optional<std::string> take_bytes(Display* display, Window window, Atom property,
                                      unsigned long size) {
  XErrorTrap trap(display);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units; the delete happens only once all is read.
  const int status =
      XGetWindowProperty(display, window, property, 0, static_cast<long>((size + 3) / 4), True,
                         AnyPropertyType, &type, &format, &count, &after, &data);
  std::optional<std::string> bytes;
  if (status == Success && data && format == 8 && after == 0)
    bytes.emplace(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return bytes;
}

// The size an INCR property announces (a lower bound of the data's size).
std::optional<unsigned long> announced_size(Display* display, Window window, Atom property) {
  XErrorTrap trap(display);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType,
                                        &type, &format, &count, &after, &data);
  std::optional<unsigned long> size;
  // Xlib hands 32-bit items back as longs.
  if (status == Success && data && format == 32 && count == 1)
    size = static_cast<unsigned long>(cardinal(*reinterpret_cast<const long*>(data)));
  if (data) XFree(data);
  return size;
}

void delete_property(Display* display, Window window, Atom property) {
  XErrorTrap trap(display);
  XDeleteProperty(display, window, property);
  XFlush(display);
}

}  // namespace

SelectionReader::SelectionReader(Tk_Window tkwin)
    : display_(Tk_Display(tkwin)),
      root_(RootWindowOfScreen(Tk_Screen(tkwin))),
      property_(intern_atom(display_, "BRELQUIN_SELECTION")),
      incr_(intern_atom(display_, "INCR")) {
  Tk_CreateGenericHandler(on_event, this);
}

SelectionReader::~SelectionReader() {
  Tk_DeleteGenericHandler(on_event, this);
  if (read_) end_read();
}

void SelectionReader::cancel() {
  if (read_) end_read();
}

void SelectionReader::read(const std::string& selection, std::vector<std::string> targets,
                           Time time, std::size_t max_bytes, SelectionHandlers handlers) {
  read_.emplace(Read{create_unmapped_window(display_, root_, PropertyChangeMask),
                     intern_atom(display_, selection.c_str()), std::move(targets), 0, time,
                     max_bytes, std::move(handlers), Clock::now(), false, {}, {}});
  ask_next_target();
}

int SelectionReader::on_event(ClientData data, XEvent* event) {
  auto* reader = static_cast<SelectionReader*>(data);
  if (!reader->read_ || event->xany.display != reader->display_ ||
      event->xany.window != reader->read_->window)
    return 0;
  if (event->type == SelectionNotify) {
    reader->take_answer(event->xselection);
  } else if (event->type == PropertyNotify && event->xproperty.atom == reader->property_ &&
             event->xproperty.state == PropertyNewValue && reader->read_->incr) {
    reader->take_piece();
  }
  // The window is ours alone: Tk has nothing to do with its events.
  return 1;
}

void SelectionReader::on_silence(ClientData data) {
  auto* reader = static_cast<SelectionReader*>(data);
  reader->silence_timer_ = nullptr;
  reader->fail(SelectionFailure::stopped);
}

void SelectionReader::ask_next_target() {
  Read& read = *read_;
  if (read.next_target == read.targets.size()) return fail(SelectionFailure::refused);
  const Atom target = intern_atom(display_, read.targets[read.next_target++].c_str());
  {
    XErrorTrap trap(display_);
    XConvertSelection(display_, read.selection, target, property_, read.window, read.time);
    XFlush(display_);
  }
  restart_silence_timer();
}

void SelectionReader::take_answer(const XSelectionEvent& event) {
  Read& read = *read_;
  if (read.incr || event.selection != read.selection) return;
  // No data for this target (None), or data somewhere we did not ask for.
  if (event.property != property_) return ask_next_target();
  const std::optional<Shape> shape = property_shape(display_, read.window, property_);
  if (!shape) return ask_next_target();
  if (shape->type == incr_) {
    const std::optional<unsigned long> size = announced_size(display_, read.window, property_);
    if (!size) return ask_next_target();
    if (*size > read.max_bytes) return fail(SelectionFailure::too_large);
    // Deleting the announcement asks for the first piece.
    read.incr = true;
    delete_property(display_, read.window, property_);
    return restart_silence_timer();
  }
  if (shape->format != 8) {
    delete_property(display_, read.window, property_);
    return ask_next_target();
  }
  if (shape->bytes > read.max_bytes) {
    delete_property(display_, read.window, property_);
    return fail(SelectionFailure::too_large);
  }
  std::optional<std::string> bytes = take_bytes(display_, read.window, property_, shape->bytes);
  if (!bytes) return ask_next_target();
  read.type = atom_name(display_, shape->type);
  read.bytes = std::move(*bytes);
  succeed();
}

void SelectionReader::take_piece() {
  Read& read = *read_;
  const std::optional<Shape> shape = property_shape(display_, read.window, property_);
  if (!shape) return;  // deleted again before we came to it
  if (shape->bytes == 0) {
    // The empty piece ends the transfer; its property is ours to delete.
    delete_property(display_, read.window, property_);
    return succeed();
  }
  if (shape->format != 8) return fail(SelectionFailure::refused);
  if (read.bytes.size() + shape->bytes > read.max_bytes)
    return fail(SelectionFailure::too_large);
  const std::optional<std::string> piece =
      take_bytes(display_, read.window, property_, shape->bytes);
  if (!piece) return;
  if (read.type.empty()) read.type = atom_name(display_, shape->type);
  read.bytes += *piece;
  if (Clock::now() - read.started > LONGEST_READ) return fail(SelectionFailure::too_slow);
  restart_silence_timer();
}

void SelectionReader::restart_silence_timer() {
  if (silence_timer_) Tcl_DeleteTimerHandler(silence_timer_);
  silence_timer_ = Tcl_CreateTimerHandler(SILENCE_MS, on_silence, this);
}

void SelectionReader::succeed() {
  SelectionData data{read_->targets[read_->next_target - 1], std::move(read_->type),
                     std::move(read_->bytes)};
  end_read().done(std::move(data));
}

void SelectionReader::fail(SelectionFailure failure) { end_read().failed(failure); }

SelectionHandlers SelectionReader::end_read() {
  if (silence_timer_) Tcl_DeleteTimerHandler(silence_timer_);
  silence_timer_ = nullptr;
  destroy_window(display_, read_->window);
  SelectionHandlers handlers = std::move(read_->handlers);
  read_.reset();
  return handlers;
}

}  // namespace brelquin::x11
